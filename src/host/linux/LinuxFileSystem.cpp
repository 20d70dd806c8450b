#include "host/linux/LinuxFileSystem.h"

#include "host/HostError.h"
#include "host/PathTexts.h"
#include "host/TargetNames.h"
#include "host/linux/Fd.h"
#include "host/linux/FuseDrives.h"
#include "host/linux/HeldFolderCopies.h"
#include "host/linux/InParts.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NativeFolder.h"
#include "host/linux/NativePaths.h"
#include "host/linux/ProcessUmask.h"
#include "host/linux/TargetTraits.h"
#include "host/linux/TemporaryFiles.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace host {

namespace {

constexpr QChar kBackslash = QLatin1Char('\\');

QByteArray joinNative(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A drive-letter path taken apart: its drive and the names below the drive's root, exactly as given.
struct PathParts {
    const Drive* drive = nullptr;
    QStringList names;

    // The drive-letter text of the first count names ("c:\" for none).
    QString text(qsizetype count) const {
        QString text = QString(drive->letter) + QStringLiteral(":\\");
        for (qsizetype i = 0; i < count; ++i)
            text = joinPath(text, names[i]);
        return text;
    }
    QString text() const { return text(names.size()); }

    QByteArray native(qsizetype count) const {
        QByteArray native = drive->nativeRoot;
        for (qsizetype i = 0; i < count; ++i)
            native = joinNative(native, names::toNative(names[i]));
        return native;
    }
    QByteArray native() const { return native(names.size()); }
};

int folderErrorFor(int err) {
    return err == ENOENT || err == ENOTDIR ? errors::PathNotFound : errorNumberForErrno(err);
}

} // namespace

struct LinuxFileSystem::Impl {
    DriveTable drives;
    std::unique_ptr<DriveSource> driveSource;
    CopySeams seams;
    LeftoverSweeper sweeper;
    // What each target file system keeps, found once per run.
    struct DeviceTraits {
        TargetFolderTraits traits;
        bool linuxOwn = true;
        bool fuse = false; // served through FUSE: each copy is put on the disk by itself
        WriteHabits habits;

        // How each copy is written there.
        TargetWrites writes() const {
            TargetWrites made;
            made.tick = traits.timeTick;
            made.lookAfterPublishing = !linuxOwn && !habits.renamingKeepsTime;
            made.syncEachFile = fuse;
            made.keepsTimes = traits.keepsTimes;
            made.keepsModes = habits.keepsModes;
            return made;
        }
    };
    std::map<dev_t, DeviceTraits> targetTraits;
    // One open folder on each file system the run wrote, to put its writes on the disk at the end.
    std::map<dev_t, Fd> written;

    // Writes of a paste run: the root the user chose, opened once, and the folder written last.
    struct OpenFolder {
        Fd fd;
        dev_t device = 0;
        ino_t inode = 0;
        QString text;
        // Where its path is looked at again: below the root, from the root held open; elsewhere, the
        // whole native path.
        NativePlace path{AT_FDCWD, {}};
    };
    std::optional<PathParts> writeRoot;
    QString writeRootText; // its text as text() gives it, to compare with
    Fd writeRootFd;
    OpenFolder rootWriteFolder; // the root as a write folder, taken as the user chose it
    OpenFolder lastWriteFolder; // the folder below the root written last
    // Whether folders of this run fold case, by device and inode: a folder the run made takes its
    // parent's, as ext4 and F2FS hand it down, and needs no question of its own.
    std::map<std::pair<dev_t, ino_t>, bool> caseFolding;
    // The folder found last above target folders that do not exist yet, with what it keeps: the many
    // new folders of a tree copy into an empty folder are looked at once each, not with their parent.
    QString foundAboveText;
    TargetFolderTraits foundAboveTraits;
    struct HeldFolder {
        Fd fd;
        QString text;
        QByteArray native;
        dev_t device = 0;
        ino_t inode = 0;
        quint64 lastUse = 0;
        std::chrono::steady_clock::time_point checked;
    };
    std::array<HeldFolder, 2> heldFolders;
    quint64 uses = 0;

    const Drive* driveOf(const QString& path) const {
        if (path.isEmpty())
            return nullptr;
        const QChar letter = path.at(0).toLower();
        for (const Drive& drive : drives)
            if (drive.letter == letter)
                return &drive;
        return nullptr;
    }

    PathParts parse(const QString& path) const {
        PathParts parts;
        parts.drive = driveOf(path);
        if (parts.drive == nullptr)
            throw HostError(errors::DriveNotReady, path);
        if (path.size() < 2 || path.at(1) != QLatin1Char(':'))
            throw HostError(errors::PathNotFound, path);
        parts.names = path.mid(2).split(kBackslash, Qt::SkipEmptyParts);
        for (const QString& name : parts.names)
            if (name == QLatin1String(".") || name == QLatin1String(".."))
                throw HostError(errors::PathNotFound, path);
        return parts;
    }

    // How a held folder is checked against its path before it is taken again.
    enum class Check { ForOpening, ForLooking };
    // A look takes a held folder as checked for this long: a look costs about as much as the check, so
    // checking before every look would double the cost of pasting a tree that needs no copies.
    static constexpr std::chrono::milliseconds lookTrust{100};

    // Where a file is, for a look or an open. While a paste run goes on, the folders of the files it
    // reads are held open, the last two of them, so that every file of a folder is named relative to
    // its folder, as cp and rsync do, rather than walked to from the root each time.
    NativePlace place(const QString& path, Check check = Check::ForLooking) {
        const qsizetype cut = path.lastIndexOf(kBackslash);
        const QStringView name = cut < 0 ? QStringView() : QStringView(path).mid(cut + 1);
        if (!writeRoot || cut < 2 || name.isEmpty() || name == u"." || name == u"..")
            return {AT_FDCWD, parse(path).native()};
        const QStringView folderText = QStringView(path).left(cut);
        struct stat now {};
        for (HeldFolder& held : heldFolders)
            if (held.fd.get() >= 0 && held.text == folderText) {
                // Taken again only while its path still leads to it: a folder moved away or replaced
                // meanwhile is opened again by its path. A file to be copied is always opened in the
                // folder its path names; a look trusts a recent check.
                const auto moment = std::chrono::steady_clock::now();
                if (check == Check::ForOpening || moment - held.checked >= lookTrust) {
                    if (::stat(held.native.constData(), &now) != 0 || now.st_dev != held.device ||
                        now.st_ino != held.inode) {
                        held.fd.reset();
                        held.lastUse = 0;
                        break;
                    }
                    held.checked = moment;
                }
                held.lastUse = ++uses;
                return {held.fd.get(), names::toNative(name)};
            }
        QByteArray folder = parse(folderText.toString()).native();
        Fd fd(::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0 || ::fstat(fd.get(), &now) != 0)
            return {AT_FDCWD, parse(path).native()}; // the whole path then says what is missing
        HeldFolder& oldest =
            heldFolders[0].lastUse <= heldFolders[1].lastUse ? heldFolders[0] : heldFolders[1];
        oldest = {std::move(fd), folderText.toString(),           std::move(folder), now.st_dev, now.st_ino,
                  ++uses,        std::chrono::steady_clock::now()};
        return {oldest.fd.get(), names::toNative(name)};
    }

    // What the exact path leads to; a missing last name is FileNotFound, a missing folder PathNotFound.
    void statExact(const QString& path, struct stat& st) {
        const NativePlace at = place(path);
        if (::fstatat(at.folder, at.name.constData(), &st, 0) == 0)
            return;
        const int err = errno;
        if (err == ENOENT && at.folder != AT_FDCWD)
            throw HostError(errors::FileNotFound, path);
        const PathParts parts = parse(path);
        if (err == ENOENT && !parts.names.isEmpty()) {
            struct stat folder {};
            const bool folderThere = ::stat(parts.native(parts.names.size() - 1).constData(), &folder) == 0 &&
                                     S_ISDIR(folder.st_mode);
            throw HostError(folderThere ? errors::FileNotFound : errors::PathNotFound, path);
        }
        throw HostError(err == ENOTDIR ? errors::PathNotFound : errorNumberForErrno(err), path);
    }

    PathParts folderParts(const QString& folder) const {
        PathParts parts = parse(folder);
        struct stat st {};
        if (::stat(parts.native().constData(), &st) != 0)
            throw HostError(folderErrorFor(errno), folder);
        if (!S_ISDIR(st.st_mode))
            throw HostError(errors::PathNotFound, folder);
        return parts;
    }

    // The folder with each name taken exactly where it exists so, else from the single entry that
    // matches it ignoring case.
    PathParts folderPartsIgnoringCase(const QString& folder) const {
        PathParts parts = parse(folder);
        for (qsizetype i = 0; i < parts.names.size(); ++i) {
            struct stat st {};
            if (::lstat(parts.native(i + 1).constData(), &st) == 0)
                continue;
            if (errno != ENOENT)
                throw HostError(folderErrorFor(errno), folder);
            const QString found = singleCaseTwin(parts.native(i), parts.names[i]);
            if (found.isEmpty())
                throw HostError(errors::PathNotFound, folder);
            parts.names[i] = found;
        }
        return folderParts(parts.text());
    }

    // The single entry of folder whose text equals name ignoring case; empty when none or several.
    static QString singleCaseTwin(const QByteArray& folder, const QString& name) {
        NativeFolder listing(folder);
        if (!listing.ok())
            return QString();
        QString match;
        int matches = 0;
        for (qsizetype i = 0; i < listing.count(); ++i) {
            const QByteArrayView entry = listing.entry(i).name;
            const QString text = names::toText(QByteArray::fromRawData(entry.data(), entry.size()));
            if (text.compare(name, Qt::CaseInsensitive) == 0) {
                match = text;
                ++matches;
            }
        }
        return matches == 1 ? match : QString();
    }

    // The folder a write goes into, open. Below the write root every folder is entered from the root
    // down without following a link, so neither a link that was there nor one swapped in meanwhile is
    // written through.
    const OpenFolder& writeFolder(QStringView folder) {
        if (writeRoot && rootWriteFolder.fd.get() >= 0 && rootWriteFolder.text == folder)
            return rootWriteFolder;
        // The folder written last is taken again while its path still leads to it: one look instead of
        // a walk from the root for every file. A folder moved away or replaced meanwhile is walked
        // to again, and a link found on the way is refused.
        if (writeRoot && lastWriteFolder.fd.get() >= 0 && lastWriteFolder.text == folder) {
            struct stat now {};
            const NativePlace& path = lastWriteFolder.path;
            if (::fstatat(path.folder, path.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(now.st_mode) && now.st_dev == lastWriteFolder.device &&
                now.st_ino == lastWriteFolder.inode)
                return lastWriteFolder;
        }
        const PathParts parts = parse(folder.toString());
        // The texts of both come from one drive table, so comparing them compares drive and names.
        const bool belowRoot = writeRoot && isSameOrBelowByText(parts.text(), writeRootText);
        Fd fd;
        NativePlace path{AT_FDCWD, {}};
        if (belowRoot) {
            if (writeRootFd.get() < 0) {
                writeRootFd.reset(
                    ::open(writeRoot->native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
                if (writeRootFd.get() < 0)
                    throw HostError(folderErrorFor(errno), writeRoot->text());
            }
            int at = writeRootFd.get();
            for (qsizetype i = writeRoot->names.size(); i < parts.names.size(); ++i) {
                const QByteArray name = names::toNative(parts.names[i]);
                Fd below(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
                if (below.get() < 0) {
                    const int err = errno;
                    struct stat own {};
                    if (::fstatat(at, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(own.st_mode))
                        throw HostError(errors::LinkInTarget, parts.text(i + 1));
                    throw HostError(folderErrorFor(err), folder.toString());
                }
                fd = std::move(below);
                at = fd.get();
                path.name = path.name.isEmpty() ? name : path.name + '/' + name;
            }
            if (fd.get() < 0)
                fd.reset(::dup(writeRootFd.get())); // the root itself, held apart from the root's own
            // Looked at again from the root, where a walk to it would begin: the kernel follows only
            // the names below the root, not the whole path from "/", for every file.
            path.folder = writeRootFd.get();
        } else {
            path.name = parts.native();
            fd.reset(::open(parts.native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (fd.get() < 0)
                throw HostError(folderErrorFor(errno), folder.toString());
        }
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0)
            throw HostError(errorNumberForErrno(errno), folder.toString());
        const bool isRoot = belowRoot && parts.names.size() == writeRoot->names.size();
        OpenFolder& slot = isRoot ? rootWriteFolder : lastWriteFolder;
        slot = {std::move(fd), st.st_dev, st.st_ino, folder.toString(), std::move(path)};
        return slot;
    }

    // Whether names in the open folder compare ignoring case (ext4's case-folding folders).
    bool foldsCase(const OpenFolder& folder) {
        const std::pair<dev_t, ino_t> identity{folder.device, folder.inode};
        const auto known = caseFolding.find(identity);
        if (known != caseFolding.end())
            return known->second;
        return caseFolding[identity] = foldsCaseHere(folder.fd.get());
    }

    bool look(const QString& path, struct stat& st, int flags = 0);

    // What the open target folder's file system keeps; found by writing there the first time.
    const DeviceTraits& deviceTraitsOf(const OpenFolder& folder) {
        const auto found = targetTraits.find(folder.device);
        if (found != targetTraits.end())
            return found->second;
        DeviceTraits device;
        if (const int err = findTargetTraits(folder.fd.get(), device.traits, device.habits))
            throw HostError(errorNumberForErrno(err), folder.text);
        device.linuxOwn = onLinuxOwnFileSystem(folder.fd.get());
        device.fuse = !device.linuxOwn && onFuse(folder.fd.get());
        return targetTraits.emplace(folder.device, device).first->second;
    }
    const TargetFolderTraits& traitsOf(const OpenFolder& folder) { return deviceTraitsOf(folder).traits; }

    // The folder's file system will have to be put on the disk before the run ends.
    void noteWritten(const OpenFolder& folder) { noteWritten(folder.device, folder.fd.get()); }
    void noteWritten(dev_t device, int folder) {
        if (!written.contains(device))
            written.emplace(device, Fd(::fcntl(folder, F_DUPFD_CLOEXEC, 0)));
    }

    // A name written into a folder of the target must be one the target can hold.
    void checkWritable(const OpenFolder& folder, QStringView name, const QString& path) {
        const QString why = whyTargetCannotHold(name, traitsOf(folder));
        if (!why.isEmpty())
            throw HostError(errors::NameNotAllowed, path, why);
    }

    // The permission bits a new folder takes: the model's, and always the owner's own, so that the
    // copy can be filled (a private folder stays private).
    mode_t folderMode(const QString& modelFolder) const {
        if (modelFolder.isEmpty())
            return 0777;
        struct stat st {};
        const PathParts model = parse(modelFolder);
        if (::stat(model.native().constData(), &st) != 0)
            throw HostError(folderErrorFor(errno), modelFolder);
        return (st.st_mode & 0777) | S_IRWXU;
    }
};

LinuxFileSystem::LinuxFileSystem(DriveTable drives, std::unique_ptr<DriveSource> source)
    : impl_(std::make_unique<Impl>()) {
    impl_->drives = std::move(drives);
    impl_->driveSource = std::move(source);
    impl_->seams.umask = processUmask();
}

LinuxFileSystem::~LinuxFileSystem() = default;

CopySeams& LinuxFileSystem::copySeams() {
    return impl_->seams;
}

QStringList LinuxFileSystem::driveEntries() const {
    QStringList entries;
    for (const Drive& drive : impl_->drives)
        entries.append(drive.entryText);
    return entries;
}

void LinuxFileSystem::watchDrives(std::function<void()> changed) {
    if (impl_->driveSource)
        impl_->driveSource->watch(std::move(changed));
}

bool LinuxFileSystem::refreshDrives() {
    if (!impl_->driveSource)
        return false;
    DriveTable followed = followMounts(impl_->drives, impl_->driveSource->roots());
    const auto sameDrive = [](const Drive& a, const Drive& b) {
        return a.letter == b.letter && a.nativeRoot == b.nativeRoot;
    };
    if (std::equal(followed.begin(), followed.end(), impl_->drives.begin(), impl_->drives.end(), sameDrive))
        return false;
    // What was kept open by path, and the write root (which points into the table), belong to the
    // table that goes: no run is going on now, and the next one starts afresh.
    confineWritesTo(QString());
    impl_->drives = std::move(followed);
    return true;
}

QString LinuxFileSystem::folderText(const QString& folder, FolderMatch match) {
    if (match == FolderMatch::Exact)
        return impl_->folderParts(folder).text();
    try {
        return impl_->folderParts(folder).text();
    } catch (const HostError& error) {
        if (error.number() != errors::PathNotFound)
            throw;
    }
    return impl_->folderPartsIgnoringCase(folder).text();
}

// Read afresh every time: a kept listing could not be proved current on file systems whose times
// move in whole seconds, where a change in the same second leaves the folder's times as they were.
QStringList LinuxFileSystem::subfolderNames(const QString& folder) {
    const PathParts parts = impl_->parse(folder);
    NativeFolder listing(parts.native());
    if (!listing.ok())
        throw HostError(folderErrorFor(listing.error()), folder);
    QStringList names;
    for (const QByteArray& name : listing.subfolders())
        names.append(names::toText(name));
    return names;
}

namespace {

// The regular files (and links to them) of the folder at a native path; folder is its text, for errors.
QList<FileEntry> filesAt(const QByteArray& native, const QString& folder, ReadOnlyDetail detail,
                         const std::function<void()>& betweenParts) {
    NativeFolder listing(native, betweenParts);
    if (!listing.ok())
        throw HostError(folderErrorFor(listing.error()), folder);
    const std::vector<NativeFolder::File> found = listing.files(detail, betweenParts);
    QList<FileEntry> files;
    files.reserve(static_cast<qsizetype>(found.size()));
    InParts pacing(betweenParts);
    for (const NativeFolder::File& file : found) {
        const QString name = names::toText(QByteArray::fromRawData(file.name.data(), file.name.size()));
        files.append({name, name.startsWith(QLatin1Char('.')), !(file.mode & S_IWUSR), false});
        pacing.step();
    }
    return files;
}

// Holds the native path only: the drive table is read when the listing is asked for, never after.
class NativeFolderListing : public FolderListing {
public:
    NativeFolderListing(QByteArray native, QString folder)
        : native_(std::move(native))
        , folder_(std::move(folder)) {}
    QList<FileEntry> read(const std::function<void()>& betweenParts) override {
        return filesAt(native_, folder_, ReadOnlyDetail::NotNeeded, betweenParts);
    }

private:
    const QByteArray native_;
    const QString folder_;
};

} // namespace

QList<FileEntry> LinuxFileSystem::fileEntries(const QString& folder, ReadOnlyDetail detail,
                                              const std::function<void()>& betweenParts) {
    return filesAt(impl_->parse(folder).native(), folder, detail, betweenParts);
}

std::unique_ptr<FolderListing> LinuxFileSystem::folderListing(const QString& folder) {
    return std::make_unique<NativeFolderListing>(impl_->parse(folder).native(), folder);
}

qint64 LinuxFileSystem::fileLength(const QString& file) {
    struct stat st {};
    impl_->statExact(file, st);
    return st.st_size;
}

qint64 LinuxFileSystem::fileTime(const QString& file) {
    struct stat st {};
    impl_->statExact(file, st);
    return st.st_mtim.tv_sec;
}

void LinuxFileSystem::copyFile(const QString& source, const QString& target,
                               const std::function<void()>& betweenSlices) {
    const qsizetype cut = target.lastIndexOf(kBackslash);
    const QStringView name = QStringView(target).mid(cut + 1);
    if (cut < 2 || name.isEmpty() || name == u"." || name == u"..")
        throw HostError(errors::PathNotFound, target);
    const NativePlace from = impl_->place(source, Impl::Check::ForOpening);
    const Impl::OpenFolder& folder = impl_->writeFolder(QStringView(target).left(cut == 2 ? 3 : cut));
    impl_->checkWritable(folder, name, target);
    impl_->noteWritten(folder);
    const Impl::DeviceTraits& device = impl_->deviceTraitsOf(folder);
    const CopyFailure failure = copyNativeFile(from, folder.fd.get(), folder.device, names::toNative(name),
                                               device.writes(), impl_->seams, betweenSlices);
    if (failure)
        raiseCopyFailure(failure, source, target, [&] {
            struct stat st {};
            impl_->statExact(source, st); // tells a missing file from a missing folder
        });
}

std::unique_ptr<FolderCopies> LinuxFileSystem::folderCopies(const QString& sourceFolder,
                                                            const QString& targetFolder) {
    const auto withoutSeparator = [](const QString& folder) {
        return folder.size() > 3 && folder.endsWith(QLatin1Char('\\')) ? folder.chopped(1) : folder;
    };
    const auto withSeparator = [](const QString& folder) {
        return folder.endsWith(QLatin1Char('\\')) ? folder : folder + QLatin1Char('\\');
    };
    Fd source(::open(impl_->parse(sourceFolder).native().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (source.get() < 0)
        throw HostError(folderErrorFor(errno), sourceFolder);
    const Impl::OpenFolder& folder = impl_->writeFolder(withoutSeparator(targetFolder));
    const Impl::DeviceTraits& device = impl_->deviceTraitsOf(folder);
    HeldTarget target{Fd(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0)), folder.device,
                      withSeparator(targetFolder), device.writes(), device.traits};
    if (target.folder.get() < 0)
        throw HostError(errorNumberForErrno(errno), targetFolder);
    const auto stillThere = [impl = impl_.get(), text = withoutSeparator(targetFolder),
                             device = folder.device, inode = folder.inode] {
        const Impl::OpenFolder& now = impl->writeFolder(text);
        if (now.device != device || now.inode != inode)
            throw HostError(errors::PathNotFound, text);
    };
    return std::make_unique<HeldFolderCopies>(
        std::move(source), withSeparator(sourceFolder), std::move(target), impl_->seams, stillThere,
        [impl = impl_.get()](dev_t written, int fd) { impl->noteWritten(written, fd); });
}

void LinuxFileSystem::createFolder(const QString& folder, const QString& modelFolder) {
    const PathParts parts = impl_->parse(folder);
    if (parts.names.isEmpty())
        throw HostError(errors::PathNotFound, folder);
    const mode_t mode = impl_->folderMode(modelFolder);
    const Impl::OpenFolder& parent = impl_->writeFolder(parts.text(parts.names.size() - 1));
    impl_->checkWritable(parent, parts.names.last(), folder);
    impl_->noteWritten(parent);
    const QByteArray name = names::toNative(parts.names.last());
    if (::mkdirat(parent.fd.get(), name.constData(), mode) != 0)
        throw HostError(
            errno == EINVAL || errno == EILSEQ ? errors::NameNotAllowed : errorNumberForErrno(errno), folder);
    // A folder this run made holds no leftover of a killed copy: it needs no sweep.
    struct stat made {};
    if (::fstatat(parent.fd.get(), name.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(made.st_mode)) {
        impl_->sweeper.markSwept(made.st_dev, made.st_ino);
        impl_->caseFolding[{made.st_dev, made.st_ino}] = impl_->foldsCase(parent);
    }
    // Where the process's umask narrowed the bits, they are set as they are.
    if ((mode & ~impl_->seams.umask) == mode)
        return;
    const Fd opened(
        ::openat(parent.fd.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (opened.get() < 0)
        throw HostError(errorNumberForErrno(errno), folder);
    if (const int err = applyMode(opened.get(), mode))
        throw HostError(errorNumberForErrno(err), folder);
}

void LinuxFileSystem::confineWritesTo(const QString& root) {
    impl_->seams.umask = processUmask();
    impl_->writeRootFd.reset();
    for (Impl::HeldFolder& held : impl_->heldFolders) {
        held.fd.reset();
        held.text.clear();
    }
    for (Impl::OpenFolder* folder : {&impl_->rootWriteFolder, &impl_->lastWriteFolder}) {
        folder->fd.reset();
        folder->text.clear();
    }
    impl_->caseFolding.clear();
    impl_->foundAboveText.clear();
    impl_->writeRoot.reset();
    impl_->writeRootText.clear();
    // Each run looks at its targets afresh: a drive may have been swapped, a killed copy left files.
    impl_->sweeper.forget();
    impl_->targetTraits.clear();
    impl_->written.clear();
    try {
        if (!root.isEmpty()) {
            impl_->writeRoot = impl_->parse(root);
            impl_->writeRootText = impl_->writeRoot->text();
        }
    } catch (const HostError&) {
        // A root that names no drive: no write below it can be made either.
    }
}

namespace {

// The last name of a drive-letter path; empty at a drive root.
QStringView lastNameOf(const QString& path) {
    QStringView trimmed(path);
    while (trimmed.endsWith(kBackslash))
        trimmed.chop(1);
    const qsizetype cut = trimmed.lastIndexOf(kBackslash);
    return cut < 0 ? QStringView() : trimmed.mid(cut + 1);
}

} // namespace

// What is at path, or false where nothing is; with AT_SYMLINK_NOFOLLOW a link is taken as itself.
bool LinuxFileSystem::Impl::look(const QString& path, struct stat& st, int flags) {
    NativePlace at{AT_FDCWD, {}};
    try {
        at = place(path);
    } catch (const HostError& error) {
        if (error.number() == errors::PathNotFound)
            return false;
        throw;
    }
    if (::fstatat(at.folder, at.name.constData(), &st, flags) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG)
            return false;
        throw HostError(errorNumberForErrno(errno), path);
    }
    return true;
}

TargetFolderTraits LinuxFileSystem::prepareTargetFolder(const QString& targetFolder,
                                                        const QString& sourceFolder,
                                                        const std::function<void()>& betweenParts) {
    const Impl::OpenFolder& folder = impl_->writeFolder(targetFolder);
    const QByteArray source = impl_->parse(sourceFolder).native();
    struct statfs sourceFileSystem {};
    if (::statfs(source.constData(), &sourceFileSystem) != 0)
        throw HostError(folderErrorFor(errno), sourceFolder);
    impl_->sweeper.sweep(folder.fd.get(), {folder.device, folder.inode}, source, betweenParts);
    TargetFolderTraits traits = impl_->traitsOf(folder);
    traits.foldsNames = traits.foldsNames || impl_->foldsCase(folder);
    traits.timeTick = std::max(traits.timeTick, timeTickOfType(static_cast<long>(sourceFileSystem.f_type)));
    return traits;
}

TargetFolderTraits LinuxFileSystem::targetFolderTraits(const QString& targetFolder) {
    PathParts parts = impl_->parse(targetFolder);
    for (bool above = false;; above = true) {
        if (above && parts.text() == impl_->foundAboveText)
            return impl_->foundAboveTraits;
        Fd fd(::open(parts.native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() >= 0) {
            struct stat st {};
            if (::fstat(fd.get(), &st) != 0)
                throw HostError(errorNumberForErrno(errno), parts.text());
            Impl::OpenFolder folder{std::move(fd), st.st_dev, st.st_ino, parts.text(), {AT_FDCWD, {}}};
            TargetFolderTraits traits = impl_->traitsOf(folder);
            traits.foldsNames = traits.foldsNames || impl_->foldsCase(folder);
            if (above) {
                impl_->foundAboveText = folder.text;
                impl_->foundAboveTraits = traits;
            }
            return traits;
        }
        if (errno != ENOENT || parts.names.isEmpty())
            throw HostError(folderErrorFor(errno), targetFolder);
        parts.names.removeLast();
    }
}

void LinuxFileSystem::flushWrites(const std::function<void()>& whileWaiting) {
    // The folders go with the flush, which may outlast this call: a program ended meanwhile.
    auto folders = std::make_shared<std::vector<Fd>>();
    for (auto& [device, folder] : impl_->written)
        folders->push_back(std::move(folder));
    impl_->written.clear();
    if (folders->empty())
        return;
    // On a slow stick this takes seconds: the window goes on meanwhile.
    std::future<int> flushing = std::async(std::launch::async, [folders, seams = impl_->seams] {
        int failure = 0;
        const auto note = [&failure](int result) {
            if (result != 0 && failure == 0)
                failure = errno;
        };
        for (const Fd& folder : *folders) {
            note(seams.syncFileSystem(folder.get()));
            // A FUSE driver that serves an image or a device wrote it as any program writes a file: the
            // mount's syncfs leaves that in the kernel's cache, so the file or device is put on the disk
            // itself, a loop device's file too. A share over SSH has none: each copy was put there.
            struct stat st {};
            if (!onFuse(folder.get()) || ::fstat(folder.get(), &st) != 0)
                continue;
            for (const Fd& store : fuseBackingStores(st.st_dev))
                note(seams.syncBackingStore(store.get()));
        }
        return failure;
    });
    // Asked often, so that a window pumping every 15 ms of its own clock is not held up to a step longer.
    while (flushing.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        if (whileWaiting)
            whileWaiting();
    if (const int err = flushing.get())
        throw HostError(err == ENOSPC || err == EDQUOT ? errors::DiskFull : errors::WriteBackFailed,
                        impl_->writeRootText);
}

QString LinuxFileSystem::probe(const QString& path, ProbeMask mask) {
    struct stat st {};
    if (!impl_->look(path, st))
        return QString();
    QString name = lastNameOf(path).toString();
    if (S_ISREG(st.st_mode) && !name.startsWith(QLatin1Char('.')))
        return name;
    // Folders are found whatever their name: a folder whose name begins with a dot is still there, and
    // not finding it would make the tree copy try to create it again.
    if (S_ISDIR(st.st_mode) && mask == ProbeMask::FoldersToo)
        return name.isEmpty() ? impl_->parse(path).text() : name;
    return QString();
}

DriveSpace LinuxFileSystem::driveSpace(const QString& path) {
    const Drive* drive = impl_->driveOf(path);
    if (drive == nullptr)
        throw HostError(errors::DriveNotReady, path);
    struct statvfs vfs {};
    if (::statvfs(drive->nativeRoot.constData(), &vfs) != 0)
        throw HostError(
            errno == ENOENT || errno == ENOTDIR ? errors::DriveNotReady : errorNumberForErrno(errno), path);
    return driveSpaceFromBlocks(vfs.f_blocks, vfs.f_bavail, vfs.f_frsize);
}

DriveSpace driveSpaceFromBlocks(quint64 blocks, quint64 availableBlocks, quint64 fragment) {
    if (blocks == 0)
        return {0, 0, false};
    const auto bytes = static_cast<qint64>(fragment);
    return {static_cast<qint64>(blocks) * bytes, static_cast<qint64>(availableBlocks) * bytes, true};
}

bool LinuxFileSystem::isSameOrInside(const QString& inner, const QString& outer) {
    // By text, each path as the listings write it: whole components, so c:\data2 is not inside c:\data.
    const PathParts outerParts = impl_->parse(outer);
    const PathParts innerParts = impl_->parse(inner);
    if (isSameOrBelowByText(innerParts.text(), outerParts.text()))
        return true;

    // By where both really lead: links, bind mounts, and drives that share a folder.
    struct stat outerStat {};
    if (::stat(outerParts.native().constData(), &outerStat) != 0 || !S_ISDIR(outerStat.st_mode))
        return false;
    // inner need not exist yet: its deepest existing folder decides.
    char* real = nullptr;
    for (qsizetype count = innerParts.names.size(); count >= 0 && real == nullptr; --count)
        real = ::realpath(innerParts.native(count).constData(), nullptr);
    if (real == nullptr)
        return false;
    const QByteArray path(real);
    ::free(real);
    if (pathPassesThrough(path, outerStat))
        return true;
    // By the place in its file system: a folder of the source bind-mounted elsewhere is still inside.
    const std::optional<PlaceInFileSystem> outerPlace = placeInFileSystem(outerParts.native());
    const std::optional<PlaceInFileSystem> innerPlace = placeInFileSystem(path);
    return outerPlace && innerPlace && isSameOrBelow(*innerPlace, *outerPlace);
}

QString LinuxFileSystem::nativePathForDialog(const QString& path) {
    try {
        return QFile::decodeName(impl_->parse(path).native());
    } catch (const HostError&) {
        return QString();
    }
}

} // namespace host
