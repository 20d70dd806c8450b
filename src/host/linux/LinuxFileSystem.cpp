#include "host/linux/LinuxFileSystem.h"

#include "host/HostError.h"
#include "host/linux/FileCopy.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NativeFolder.h"

#include <sys/stat.h>

#include <QFile>
#include <QHash>
#include <QTime>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace host {

namespace {

constexpr QChar kBackslash = QLatin1Char('\\');

// A drive-letter path resolved to a native path, with its text as the folder listings give it.
struct Resolved {
    QByteArray native;
    QString text;
    QString name;          // the last component as it stands on disk; empty at a drive root
    bool followed = false; // the stat asked for holds what the path leads to
};

QByteArray joinNative(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

QString joinText(const QString& folder, const QString& name) {
    return folder.endsWith(kBackslash) ? folder + name : folder + kBackslash + name;
}

} // namespace

struct LinuxFileSystem::Impl {
    DriveTable drives;

    struct CachedListing {
        dev_t dev;
        ino_t ino;
        struct timespec mtime;
        struct timespec ctime;
        QStringList names;
    };
    QHash<QByteArray, CachedListing> subfolderCache;

    const Drive* driveOf(const QString& path) const {
        if (path.isEmpty())
            return nullptr;
        const QChar letter = path.at(0).toLower();
        for (const Drive& drive : drives)
            if (drive.letter == letter)
                return &drive;
        return nullptr;
    }

    // The native path that the text stands for if every name is exact; empty when it names no path.
    QByteArray exactNative(const QString& path) const {
        // The files of one folder come one after another: its mapping is kept for the next.
        const qsizetype cut = path.lastIndexOf(kBackslash);
        if (cut > 2 && cut + 1 < path.size() && QStringView(path).left(cut) == lastFolderText) {
            const QStringView name = QStringView(path).mid(cut + 1);
            if (name != QLatin1String(".") && name != QLatin1String(".."))
                return joinNative(lastFolderNative, names::toNative(name.toString()));
        }
        const Drive* drive = driveOf(path);
        if (drive == nullptr || path.size() < 2 || path.at(1) != QLatin1Char(':'))
            return {};
        QByteArray native = drive->nativeRoot;
        const QStringList components = path.mid(2).split(kBackslash, Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < components.size(); ++i) {
            if (components[i] == QLatin1String(".") || components[i] == QLatin1String(".."))
                return {};
            if (i + 1 == components.size() && cut > 2 && cut + 1 < path.size()) {
                lastFolderText = path.left(cut);
                lastFolderNative = native;
            }
            native = joinNative(native, names::toNative(components[i]));
        }
        return native;
    }
    mutable QString lastFolderText;
    mutable QByteArray lastFolderNative;

    // Each component is taken exactly when it exists so, else the one entry that matches it ignoring case.
    // With followed, the stat of what the path leads to may come along at no extra cost.
    Resolved resolve(const QString& path, struct stat* followed = nullptr) const {
        const Drive* drive = driveOf(path);
        if (drive == nullptr || path.size() < 2 || path.at(1) != QLatin1Char(':'))
            throw HostError(drive == nullptr ? errors::DriveNotReady : errors::PathNotFound, path);
        const QStringList components = path.mid(2).split(kBackslash, Qt::SkipEmptyParts);
        Resolved r{drive->nativeRoot, QString(drive->letter) + QStringLiteral(":\\"), QString()};
        for (const QString& component : components)
            if (component == QLatin1String(".") || component == QLatin1String(".."))
                throw HostError(errors::PathNotFound, path);

        // Nearly every path the program hands over is exact: one stat settles it.
        const QByteArray exact = exactNative(path);
        struct stat st {};
        const bool exists =
            !components.isEmpty() && (followed != nullptr ? ::stat(exact.constData(), followed) == 0
                                                          : ::lstat(exact.constData(), &st) == 0);
        if (exists) {
            r.followed = followed != nullptr;
            r.native = exact;
            for (const QString& component : components)
                r.text = joinText(r.text, component);
            r.name = components.last();
            return r;
        }

        for (qsizetype i = 0; i < components.size(); ++i) {
            const bool isLast = i + 1 == components.size();
            const QByteArray candidate = joinNative(r.native, names::toNative(components[i]));
            QString found;
            if (::lstat(candidate.constData(), &st) == 0) {
                found = components[i];
            } else if (errno == ENOENT) {
                found = matchIgnoringCase(r.native, components[i], path);
                if (found.isEmpty())
                    throw HostError(isLast ? errors::FileNotFound : errors::PathNotFound, path);
            } else {
                throw HostError(errno == ENOTDIR ? errors::PathNotFound : errorNumberForErrno(errno), path);
            }
            r.native = joinNative(r.native, names::toNative(found));
            r.text = joinText(r.text, found);
            r.name = found;
        }
        return r;
    }

    // Where a new file or folder of exactly this name goes: its folder must exist (found as above), the
    // name itself is taken as given, so a copy never lands on a file whose name differs in case.
    Resolved resolveNew(const QString& path) const {
        const qsizetype cut = path.lastIndexOf(kBackslash);
        const QString name = cut < 0 ? QString() : path.mid(cut + 1);
        if (cut < 2 || name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
            throw HostError(errors::PathNotFound, path);
        struct stat st {};
        Resolved r = resolveFolder(path.left(cut == 2 ? 3 : cut), st);
        r.native = joinNative(r.native, names::toNative(name));
        r.text = joinText(r.text, name);
        r.name = name;
        return r;
    }

    // The single entry of folder whose text equals name ignoring case; empty when none or several.
    static QString matchIgnoringCase(const QByteArray& folder, const QString& name, const QString& path) {
        NativeFolder listing(folder);
        if (!listing.ok())
            throw HostError(listing.error() == ENOTDIR || listing.error() == ENOENT
                                ? errors::PathNotFound
                                : errorNumberForErrno(listing.error()),
                            path);
        QString match;
        int matches = 0;
        for (const NativeFolder::Entry& entry : listing.entries()) {
            const QString text = names::toText(entry.name);
            if (text.compare(name, Qt::CaseInsensitive) == 0) {
                match = text;
                ++matches;
            }
        }
        return matches == 1 ? match : QString();
    }

    Resolved resolveFolder(const QString& folder, struct stat& st) const {
        Resolved r;
        try {
            r = resolve(folder, &st);
        } catch (const HostError& error) {
            if (error.number() == errors::FileNotFound)
                throw HostError(errors::PathNotFound, folder);
            throw;
        }
        if (!r.followed && ::stat(r.native.constData(), &st) != 0)
            throw HostError(errno == ENOENT ? errors::PathNotFound : errorNumberForErrno(errno), folder);
        if (!S_ISDIR(st.st_mode))
            throw HostError(errors::PathNotFound, folder);
        return r;
    }

    Resolved resolveFile(const QString& file, struct stat& st) const {
        Resolved r = resolve(file, &st);
        if (!r.followed && ::stat(r.native.constData(), &st) != 0)
            throw HostError(errorNumberForErrno(errno), file);
        return r;
    }

    [[noreturn]] static void fail(int err, const QString& path) {
        throw HostError(errorNumberForErrno(err), path);
    }
};

LinuxFileSystem::LinuxFileSystem(DriveTable drives)
    : impl_(std::make_unique<Impl>()) {
    impl_->drives = std::move(drives);
}

LinuxFileSystem::~LinuxFileSystem() = default;

QStringList LinuxFileSystem::driveEntries() const {
    QStringList entries;
    for (const Drive& drive : impl_->drives)
        entries.append(drive.entryText);
    return entries;
}

QString LinuxFileSystem::folderText(const QString& folder) {
    struct stat st {};
    return impl_->resolveFolder(folder, st).text;
}

QStringList LinuxFileSystem::subfolderNames(const QString& folder) {
    struct stat st {};
    const Resolved r = impl_->resolveFolder(folder, st);

    // A folder whose entries have not changed since it was read is served from what was read then.
    const auto cached = impl_->subfolderCache.constFind(r.native);
    if (cached != impl_->subfolderCache.constEnd() && cached->dev == st.st_dev && cached->ino == st.st_ino &&
        sameTime(cached->mtime, st.st_mtim) && sameTime(cached->ctime, st.st_ctim))
        return cached->names;

    NativeFolder listing(r.native);
    if (!listing.ok())
        Impl::fail(listing.error(), folder);
    const NativeFolder::Subfolders subfolders = listing.subfolders();
    QStringList names;
    names.reserve(static_cast<qsizetype>(subfolders.names.size()));
    for (const QByteArray& name : subfolders.names)
        names.append(names::toText(name));

    // Cache only what cannot have changed unseen: no links (their targets change without the folder
    // changing), and a folder last changed before this reading began, so any later change shows in its time.
    if (!subfolders.hadLinks && listing.unchangedWhileRead() && listing.changedBeforeReading()) {
        if (impl_->subfolderCache.size() > 200000)
            impl_->subfolderCache.clear();
        impl_->subfolderCache.insert(r.native, {st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, names});
    }
    return names;
}

QList<FileEntry> LinuxFileSystem::fileEntries(const QString& folder, ReadOnlyDetail detail) {
    struct stat st {};
    const Resolved r = impl_->resolveFolder(folder, st);
    NativeFolder listing(r.native);
    if (!listing.ok())
        Impl::fail(listing.error(), folder);
    QList<FileEntry> files;
    for (const NativeFolder::File& file : listing.files(detail == ReadOnlyDetail::Needed)) {
        const QString name = names::toText(file.name);
        files.append({name, name.startsWith(QLatin1Char('.')), !(file.mode & S_IWUSR), false});
    }
    return files;
}

qint64 LinuxFileSystem::fileLength(const QString& file) {
    struct stat st {};
    impl_->resolveFile(file, st);
    return st.st_size;
}

qint64 LinuxFileSystem::fileTime(const QString& file) {
    struct stat st {};
    impl_->resolveFile(file, st);
    return st.st_mtim.tv_sec;
}

void LinuxFileSystem::copyFile(const QString& source, const QString& target) {
    // Paths from the listings are exact: try them as they stand, and look further only where they fail.
    CopyFailure failure = copyNativeFile(impl_->exactNative(source), impl_->exactNative(target));
    if (failure.err == ENOENT || failure.err == ENOTDIR) {
        const Resolved from = impl_->resolve(source);
        const Resolved to = impl_->resolveNew(target);
        failure = copyNativeFile(from.native, to.native);
    }
    if (failure.err != 0)
        Impl::fail(failure.err, failure.atSource ? source : target);
}

void LinuxFileSystem::createFolder(const QString& folder) {
    const Resolved r = impl_->resolveNew(folder);
    if (::mkdir(r.native.constData(), 0777) != 0)
        Impl::fail(errno, folder);
}

QString LinuxFileSystem::probe(const QString& path, ProbeMask mask) {
    Resolved r;
    struct stat st {};
    try {
        r = impl_->resolve(path, &st);
    } catch (const HostError& error) {
        if (error.number() == errors::FileNotFound || error.number() == errors::PathNotFound)
            return QString();
        throw;
    }
    if (!r.followed && ::stat(r.native.constData(), &st) != 0)
        return QString();
    const bool hidden = r.name.startsWith(QLatin1Char('.'));
    if (S_ISREG(st.st_mode) && !hidden)
        return r.name;
    // Folders are found whatever their name: a folder whose name begins with a dot is still there, and
    // not finding it would make the tree copy try to create it again.
    if (S_ISDIR(st.st_mode) && mask == ProbeMask::FoldersToo)
        return r.name.isEmpty() ? r.text : r.name;
    return QString();
}

double LinuxFileSystem::clock() {
    return QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
}

DriveSpace LinuxFileSystem::driveSpace(const QString& path) {
    const Drive* drive = impl_->driveOf(path);
    if (drive == nullptr)
        throw HostError(errors::DriveNotReady, path);
    struct statvfs vfs {};
    if (::statvfs(drive->nativeRoot.constData(), &vfs) != 0)
        throw HostError(
            errno == ENOENT || errno == ENOTDIR ? errors::DriveNotReady : errorNumberForErrno(errno), path);
    const auto fragment = static_cast<qint64>(vfs.f_frsize);
    return {static_cast<qint64>(vfs.f_blocks) * fragment, static_cast<qint64>(vfs.f_bavail) * fragment};
}

bool LinuxFileSystem::isSameOrInside(const QString& inner, const QString& outer) {
    // By text: whole components, so c:\data2 is not inside c:\data.
    const auto normal = [](const QString& path) {
        QString text = path.endsWith(kBackslash) ? path.chopped(1) : path;
        if (!text.isEmpty())
            text[0] = text.at(0).toLower();
        return text;
    };
    const QString innerText = normal(inner);
    const QString outerText = normal(outer);
    if (innerText == outerText || innerText.startsWith(outerText + kBackslash))
        return true;

    // By where both really lead: links, bind mounts, and drives that share a folder.
    struct stat outerStat {};
    try {
        impl_->resolveFolder(outer, outerStat);
    } catch (const HostError&) {
        return false;
    }
    // inner need not exist yet: its deepest existing folder decides.
    QString existing = innerText;
    QByteArray native;
    for (;;) {
        try {
            native = impl_->resolve(existing).native;
            break;
        } catch (const HostError&) {
            const qsizetype cut = existing.lastIndexOf(kBackslash);
            if (cut < 0 || existing.size() <= 3)
                return false;
            existing = existing.left(cut == 2 ? 3 : cut);
        }
    }
    char* real = ::realpath(native.constData(), nullptr);
    if (real == nullptr)
        return false;
    QByteArray path(real);
    ::free(real);
    for (;;) {
        struct stat st {};
        if (::stat(path.constData(), &st) == 0 && st.st_dev == outerStat.st_dev &&
            st.st_ino == outerStat.st_ino)
            return true;
        if (path == "/" || path.isEmpty())
            return false;
        const qsizetype slash = path.lastIndexOf('/');
        path = slash <= 0 ? QByteArray("/") : path.left(slash);
    }
}

QString LinuxFileSystem::nativePathForDialog(const QString& path) {
    try {
        return QFile::decodeName(impl_->resolve(path).native);
    } catch (const HostError&) {
        return QString();
    }
}

} // namespace host
