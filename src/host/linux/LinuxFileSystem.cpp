#include "host/linux/LinuxFileSystem.h"

#include "host/HostError.h"
#include "host/PathTexts.h"
#include "host/linux/DrivePaths.h"
#include "host/linux/DriverBounds.h"
#include "host/linux/Fd.h"
#include "host/linux/FolderListings.h"
#include "host/linux/HeldFolderCopies.h"
#include "host/linux/HeldSourceFolders.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NativePaths.h"
#include "host/linux/NetworkShares.h"
#include "host/linux/PathLooks.h"
#include "host/linux/ProcessUmask.h"
#include "host/linux/TargetDevices.h"
#include "host/linux/TargetTraits.h"
#include "host/linux/TemporaryFiles.h"
#include "host/linux/WriteWalk.h"
#include "host/linux/WrittenFileSystems.h"

#include <QFile>

#include <algorithm>
#include <memory>
#include <utility>

#include <cerrno>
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

// The last name of a drive-letter path; empty at a drive root.
QStringView lastNameOf(const QString& path) {
    QStringView trimmed(path);
    while (trimmed.endsWith(kBackslash))
        trimmed.chop(1);
    const qsizetype cut = trimmed.lastIndexOf(kBackslash);
    return cut < 0 ? QStringView() : trimmed.mid(cut + 1);
}

// The permission bits a new folder takes: the model's, and always the owner's own, so that the
// copy can be filled (a private folder stays private).
mode_t folderMode(const DrivePaths& paths, const QString& modelFolder) {
    if (modelFolder.isEmpty())
        return 0777;
    struct stat st {};
    const PathParts model = paths.parse(modelFolder);
    if (::stat(model.native().constData(), &st) != 0)
        throw HostError(folderErrorFor(errno), modelFolder);
    return (st.st_mode & 0777) | S_IRWXU;
}

} // namespace

// The pieces the service is made of, each with the state of its own job. A piece refers to those
// declared before it (all to the drive table), so it goes before them: the folders held open first.
struct LinuxFileSystem::Impl {
    Impl(DriveTable drives, std::unique_ptr<DriveSource> source)
        : paths(std::move(drives))
        , driveSource(std::move(source)) {}

    DrivePaths paths;
    std::unique_ptr<DriveSource> driveSource;
    CopySeams seams;
    LeftoverSweeper sweeper;
    TargetDevices targets;
    WrittenFileSystems written;
    WriteWalk writes{paths};
    HeldSourceFolders sources{paths};
    PathLooks looks{paths, sources};
    DriverBounds sourceBounds; // of the drives read
};

LinuxFileSystem::LinuxFileSystem(DriveTable drives, std::unique_ptr<DriveSource> source)
    : impl_(std::make_unique<Impl>(std::move(drives), std::move(source))) {
    impl_->seams.umask = processUmask();
}

LinuxFileSystem::~LinuxFileSystem() = default;

CopySeams& LinuxFileSystem::copySeams() {
    return impl_->seams;
}

QStringList LinuxFileSystem::driveEntries() const {
    QStringList entries;
    for (const Drive& drive : impl_->paths.drives())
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
    const DriveTable& drives = impl_->paths.drives();
    DriveTable followed = followMounts(drives, impl_->driveSource->roots());
    const auto sameDrive = [](const Drive& a, const Drive& b) {
        return a.letter == b.letter && a.nativeRoot == b.nativeRoot;
    };
    if (std::equal(followed.begin(), followed.end(), drives.begin(), drives.end(), sameDrive))
        return false;
    // What was kept open by path, and the write root (which points into the table), belong to the
    // table that goes: no run is going on now, and the next one starts afresh.
    confineWritesTo(QString());
    impl_->paths.replaceDrives(std::move(followed));
    return true;
}

QString LinuxFileSystem::folderText(const QString& folder, FolderMatch match) {
    if (match == FolderMatch::Exact)
        return impl_->looks.existingFolder(folder).text();
    try {
        return impl_->looks.existingFolder(folder).text();
    } catch (const HostError& error) {
        if (error.number() != errors::PathNotFound)
            throw;
    }
    return impl_->looks.existingFolderIgnoringCase(folder).text();
}

QStringList LinuxFileSystem::subfolderNames(const QString& folder) {
    return subfolderNamesAt(impl_->paths.parse(folder).native(), folder);
}

QList<FileEntry> LinuxFileSystem::fileEntries(const QString& folder, ReadOnlyDetail detail,
                                              const std::function<void()>& betweenParts) {
    return filesAt(impl_->paths.parse(folder).native(), folder, detail, betweenParts);
}

std::unique_ptr<FolderListing> LinuxFileSystem::folderListing(const QString& folder) {
    QByteArray native = impl_->paths.parse(folder).native();
    // A folder whose driver takes only so many requests at once is read on its own, at its turn.
    const bool bounded = impl_->sourceBounds.at(native) != 0;
    return nativeFolderListing(std::move(native), folder, !bounded);
}

qint64 LinuxFileSystem::fileLength(const QString& file) {
    struct stat st {};
    impl_->looks.statExact(file, st);
    return st.st_size;
}

qint64 LinuxFileSystem::fileTime(const QString& file) {
    struct stat st {};
    impl_->looks.statExact(file, st);
    return st.st_mtim.tv_sec;
}

void LinuxFileSystem::copyFile(const QString& source, const QString& target,
                               const std::function<void()>& betweenSlices) {
    const qsizetype cut = target.lastIndexOf(kBackslash);
    const QStringView name = QStringView(target).mid(cut + 1);
    if (cut < 2 || name.isEmpty() || name == u"." || name == u"..")
        throw HostError(errors::PathNotFound, target);
    const NativePlace from = impl_->sources.place(source, HeldSourceFolders::Check::ForOpening);
    const OpenFolder& folder = impl_->writes.folder(QStringView(target).left(cut == 2 ? 3 : cut));
    impl_->targets.checkCanHold(folder, name, target);
    impl_->written.note(folder);
    const DeviceTraits& device = impl_->targets.of(folder);
    const CopyFailure failure = copyNativeFile(from, folder.fd.get(), folder.device, names::toNative(name),
                                               device.writes(), impl_->seams, betweenSlices);
    if (failure)
        raiseCopyFailure(failure, source, target, [&] {
            struct stat st {};
            impl_->looks.statExact(source, st); // tells a missing file from a missing folder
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
    Fd source(
        ::open(impl_->paths.parse(sourceFolder).native().constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (source.get() < 0)
        throw HostError(folderErrorFor(errno), sourceFolder);
    const OpenFolder& folder = impl_->writes.folder(withoutSeparator(targetFolder));
    const DeviceTraits& device = impl_->targets.of(folder);
    HeldTarget target{Fd(::fcntl(folder.fd.get(), F_DUPFD_CLOEXEC, 0)), folder.device,
                      withSeparator(targetFolder), device.writes(), device.traits};
    if (target.folder.get() < 0)
        throw HostError(errorNumberForErrno(errno), targetFolder);
    const auto stillThere = [writes = &impl_->writes, text = withoutSeparator(targetFolder),
                             device = folder.device, inode = folder.inode] {
        const OpenFolder& now = writes->folder(text);
        if (now.device != device || now.inode != inode)
            throw HostError(errors::PathNotFound, text);
    };
    return std::make_unique<HeldFolderCopies>(
        std::move(source), withSeparator(sourceFolder), std::move(target), impl_->seams, stillThere,
        [fileSystems = &impl_->written](dev_t written, int fd) { fileSystems->note(written, fd); });
}

void LinuxFileSystem::createFolder(const QString& folder, const QString& modelFolder) {
    const PathParts parts = impl_->paths.parse(folder);
    if (parts.names.isEmpty())
        throw HostError(errors::PathNotFound, folder);
    const mode_t mode = folderMode(impl_->paths, modelFolder);
    const OpenFolder& parent = impl_->writes.folder(parts.text(parts.names.size() - 1));
    impl_->targets.checkCanHold(parent, parts.names.last(), folder);
    impl_->written.note(parent);
    const QByteArray name = names::toNative(parts.names.last());
    if (::mkdirat(parent.fd.get(), name.constData(), mode) != 0)
        throw HostError(errno == EINVAL || errno == EILSEQ
                            ? errors::NameNotAllowed
                            : errorNumberForErrno(asOnItsDrive(parent.fd.get(), errno)),
                        folder);
    // A folder this run made holds no leftover of a killed copy: it needs no sweep.
    struct stat made {};
    if (::fstatat(parent.fd.get(), name.constData(), &made, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(made.st_mode)) {
        impl_->sweeper.markSwept(made.st_dev, made.st_ino);
        impl_->targets.madeFolder(made.st_dev, made.st_ino, parent);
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

bool LinuxFileSystem::removeEmptyFolder(const QString& folder) {
    const PathParts parts = impl_->paths.parse(folder);
    if (parts.names.isEmpty())
        return false;
    const OpenFolder& parent = impl_->writes.folder(parts.text(parts.names.size() - 1));
    const QByteArray name = names::toNative(parts.names.last());
    // The folder's own entry is removed, never what a link there leads to; a folder that holds anything
    // is refused by the file system itself.
    return ::unlinkat(parent.fd.get(), name.constData(), AT_REMOVEDIR) == 0;
}

void LinuxFileSystem::confineWritesTo(const QString& root) {
    // Written only where it changed: a copy begun ahead of a run that has ended may still be reading it
    // on a thread of the pool, which is left to come back from a slow drive.
    if (const mode_t umask = processUmask(); umask != impl_->seams.umask)
        impl_->seams.umask = umask;
    impl_->writes.confineTo(root);
    impl_->sources.restart(impl_->writes.confined());
    // Each run looks at its targets afresh: a drive may have been swapped, a killed copy left files.
    impl_->targets.forget();
    impl_->sourceBounds.forget();
    impl_->sweeper.forget();
    impl_->written.forget();
}

TargetFolderTraits LinuxFileSystem::prepareTargetFolder(const QString& targetFolder,
                                                        const QString& sourceFolder,
                                                        const std::function<void()>& betweenParts) {
    const OpenFolder& folder = impl_->writes.folder(targetFolder);
    const QByteArray source = impl_->paths.parse(sourceFolder).native();
    struct statfs sourceFileSystem {};
    if (::statfs(source.constData(), &sourceFileSystem) != 0)
        throw HostError(folderErrorFor(errno), sourceFolder);
    impl_->sweeper.sweep(folder.fd.get(), {folder.device, folder.inode}, source, betweenParts);
    TargetFolderTraits traits = impl_->targets.folderTraits(folder);
    traits.timeTick = std::max(traits.timeTick, timeTickOfType(static_cast<long>(sourceFileSystem.f_type)));
    // The copies read the source as they write the target: its driver's bound counts too.
    traits.copiesAtOnce = tighterBound(traits.copiesAtOnce, impl_->sourceBounds.at(source));
    return traits;
}

TargetFolderTraits LinuxFileSystem::targetFolderTraits(const QString& targetFolder) {
    return impl_->targets.folderTraitsAt(impl_->paths.parse(targetFolder), targetFolder);
}

void LinuxFileSystem::flushWrites(const std::function<void()>& whileWaiting) {
    impl_->written.flush(impl_->seams, whileWaiting, impl_->writes.rootText());
}

QString LinuxFileSystem::probe(const QString& path, ProbeMask mask) {
    struct stat st {};
    if (!impl_->looks.look(path, st))
        return QString();
    QString name = lastNameOf(path).toString();
    if (S_ISREG(st.st_mode) && !name.startsWith(QLatin1Char('.')))
        return name;
    // Folders are found whatever their name: a folder whose name begins with a dot is still there, and
    // not finding it would make the tree copy try to create it again.
    if (S_ISDIR(st.st_mode) && mask == ProbeMask::FoldersToo)
        return name.isEmpty() ? impl_->paths.parse(path).text() : name;
    return QString();
}

DriveSpace LinuxFileSystem::driveSpace(const QString& path) {
    const Drive* drive = impl_->paths.driveOf(path);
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
    const PathParts outerParts = impl_->paths.parse(outer);
    const PathParts innerParts = impl_->paths.parse(inner);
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
        return QFile::decodeName(impl_->paths.parse(path).native());
    } catch (const HostError&) {
        return QString();
    }
}

} // namespace host
