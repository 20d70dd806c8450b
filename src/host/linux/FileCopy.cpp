#include "host/linux/FileCopy.h"

#include "host/FileSystem.h"
#include "host/linux/ContentMover.h"
#include "host/linux/CopyDraft.h"
#include "host/linux/CopyFailures.h"
#include "host/linux/DeviceRefusals.h"
#include "host/linux/Fd.h"
#include "host/linux/FuseDrives.h"
#include "host/linux/ReadOnlyMark.h"
#include "host/linux/SourceFile.h"

#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace host {

namespace {

// A source that keeps changing is tried this often before it is reported.
constexpr int copyAttempts = 3;

using Kind = CopyFailure::Kind;

// A failure as the target's drive means it: on a network share, a call that a server which stopped
// answering cut off fails with EIO, and that is a drive that is not ready, not a damaged disk.
CopyFailure asOnTarget(CopyFailure failed, const TargetWrites& target) {
    if (target.share && failed.kind == Kind::Errno && !failed.atSource && failed.err == EIO)
        failed.err = ENOTCONN;
    return failed;
}

// What a file system that cannot keep a permission bit answers to fchmod.
bool bitsCannotBeKept(int err) {
    return err == ENOSYS || err == EOPNOTSUPP || err == EPERM || err == EINVAL;
}

// What a file system that cannot keep a given time answers to futimens.
bool timeCannotBeKept(int err) {
    return err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
}

// An SFTP server without the extension for it renames no file over another: sshfs says EPERM, which is
// no lack of rights (the copy was just made in that folder).
bool refusedRenamingOverFile(int folder, const QByteArray& name, int err) {
    struct statfs fs {};
    struct stat existing {};
    return (err == EPERM || err == ENOSYS || err == EOPNOTSUPP) && ::fstatfs(folder, &fs) == 0 &&
           fs.f_type == fuseSuperMagic &&
           ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
}

// Where a file system gave the published file a time of its own (FAT through FUSE gives a renamed file
// the time of the renaming; a share over SMB drops a time set before the naming), the source's time is
// set again on the file as it now stands, and read back. On a share it is set there in any case, and
// again until it holds, for a bounded while: a share may still be busy with the file it just closed.
CopyFailure keepTimeAfterPublishing(int folder, const QByteArray& name, const struct stat& source,
                                    const TargetWrites& target) {
    struct stat published {};
    if (!target.setTimeAfterNaming) {
        if (::fstatat(folder, name.constData(), &published, AT_SYMLINK_NOFOLLOW) != 0)
            return targetFailure(errno);
        if (sameTick(published.st_mtim.tv_sec, source.st_mtim.tv_sec, target.tick))
            return {};
    }
    // Waits before each setting after the first, in milliseconds: about a second and a half in all.
    constexpr std::array<long, 8> pauses{0, 5, 10, 25, 50, 100, 250, 1000};
    const size_t settings = target.setTimeAfterNaming ? pauses.size() : 1;
    const struct timespec times[2] = {source.st_atim, source.st_mtim};
    for (size_t setting = 0; setting < settings; ++setting) {
        if (pauses[setting] > 0) {
            const struct timespec pause { 0, pauses[setting] * 1000000 };
            ::nanosleep(&pause, nullptr);
        }
        if (::utimensat(folder, name.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
            return timeCannotBeKept(errno) ? CopyFailure{Kind::TimeNotKept, errno, false}
                                           : targetFailure(errno);
        if (::fstatat(folder, name.constData(), &published, AT_SYMLINK_NOFOLLOW) != 0)
            return targetFailure(errno);
        if (sameTick(published.st_mtim.tv_sec, source.st_mtim.tv_sec, target.tick))
            return {};
    }
    return {Kind::TimeNotKept, 0, false};
}

// One attempt: Kind::SourceChanged when the source changed while it was read; opened is then the
// version that was opened. changedFrom is the version an earlier attempt found changing, if any.
CopyFailure prepareOnce(const NativePlace& source, int targetFolder, dev_t targetDevice,
                        const QByteArray& name, const TargetWrites& target, const CopySeams& seams,
                        const std::function<void()>& betweenSlices, const struct stat* changedFrom,
                        struct stat& opened, NativeCopy& made) {
    Fd in;
    struct stat& before = opened;
    if (CopyFailure failed = openSource(source, in, before))
        return failed;
    if (changedFrom != nullptr && !waitUntilSettled(in.get(), before, *changedFrom))
        return failure(Kind::SourceChanged);
    waitUntilTimeIsPast(in.get(), before.st_mtim, target.tick, betweenSlices);

    const mode_t mode = before.st_mode & 0777;
    auto owned = std::make_unique<CopyDraft>(targetFolder, name, mode, target, seams);
    CopyDraft& draft = *owned;
    if (const int err = draft.create(seams.temporaries))
        return targetFailure(err);

    const std::pair<dev_t, dev_t> devices{before.st_dev, targetDevice};
    ContentMover mover(in.get(), draft.fd(), seams, betweenSlices, !cannotCopyInKernel().contains(devices));
    bool cloned = false;
    if (seams.tryClone && !cannotClone().contains(devices)) {
        cloned = ::ioctl(draft.fd(), FICLONE, in.get()) == 0;
        if (!cloned && (errno == EOPNOTSUPP || errno == ENOTTY || errno == EINVAL || errno == EXDEV))
            cannotClone().insert(devices);
    }
    const bool sparse = before.st_blocks * 512 < before.st_size;
    int err = 0;
    if (!cloned && sparse) {
        err = copySparse(in.get(), before.st_size, mover);
        if (err == 0 && ::ftruncate(draft.fd(), before.st_size) != 0)
            err = errno;
    } else if (!cloned) {
        // Whatever the source holds beyond its length shows in the check below, as a new length.
        err = mover.moveAll(before.st_size);
    }
    if (mover.kernelCopyRefused())
        cannotCopyInKernel().insert(devices);
    if (err == endedEarly)
        return failure(Kind::SourceChanged);
    if (err != 0)
        return mover.readFailed() ? sourceFailure(err) : targetFailure(err);

    // The copy counts only if the source stayed the version that was opened: same length, same times,
    // and (its length being known) every byte of that length read.
    struct stat after {};
    if (::fstat(in.get(), &after) != 0)
        return sourceFailure(errno);
    if (!sameVersion(before, after))
        return failure(Kind::SourceChanged);

    // A named file was made owner-only, an unnamed one with the bits the umask left.
    const bool bitsToSet = draft.named() || (mode & ~seams.umask) != mode;
    if (bitsToSet && (target.keepsModes || !(mode & S_IWUSR))) {
        if (const int modeError = applyMode(draft.fd(), mode))
            return targetFailure(modeError);
    }
    // A time the naming would drop is not set before it: one round trip fewer to the share.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    if (target.keepsTimes && !target.setTimeAfterNaming && ::futimens(draft.fd(), times) != 0)
        return timeCannotBeKept(errno) ? CopyFailure{Kind::TimeNotKept, errno, false} : targetFailure(errno);
    // Through FUSE the copy counts only once the driver has put it where it keeps it: a server, an
    // image, a stick. A failure is this file's, never taken for a name the target refuses.
    if (target.syncEachFile && seams.syncFile(draft.fd()) != 0)
        return targetFailure(errno == EINVAL || errno == EILSEQ ? EIO : errno);
    made = NativeCopy(std::move(owned), before, targetFolder, name, target);
    return {};
}

} // namespace

NativeCopy::NativeCopy() = default;
NativeCopy::NativeCopy(std::unique_ptr<CopyDraft> draft, const struct stat& source, int targetFolder,
                       QByteArray name, const TargetWrites& target)
    : draft_(std::move(draft))
    , source_(source)
    , targetFolder_(targetFolder)
    , name_(std::move(name))
    , target_(target) {}
NativeCopy::~NativeCopy() = default;
NativeCopy::NativeCopy(NativeCopy&&) noexcept = default;
NativeCopy& NativeCopy::operator=(NativeCopy&&) noexcept = default;

CopyFailure NativeCopy::publish() {
    if (!draft_)
        return targetFailure(EBADF);
    const std::unique_ptr<CopyDraft> draft = std::move(draft_);
    if (const int publishError = draft->publish()) {
        if (!draft->leftAside().isEmpty()) {
            CopyFailure failed = asOnTarget(targetFailure(publishError), target_);
            failed.earlierLeftAs = draft->leftAside();
            return failed;
        }
        if (refusedRenamingOverFile(targetFolder_, name_, publishError))
            return failure(Kind::CannotReplace);
        return asOnTarget(targetFailure(publishError), target_);
    }
    if (target_.keepsTimes && (target_.lookAfterPublishing || target_.setTimeAfterNaming))
        return asOnTarget(keepTimeAfterPublishing(targetFolder_, name_, source_, target_), target_);
    return {};
}

CopyFailure prepareNativeCopy(const NativePlace& source, int targetFolder, dev_t targetDevice,
                              const QByteArray& name, const TargetWrites& target, const CopySeams& seams,
                              const std::function<void()>& betweenSlices, NativeCopy& made) {
    CopyFailure result;
    struct stat changedFrom {};
    for (int attempt = 0; attempt < copyAttempts; ++attempt) {
        struct stat opened {};
        result = prepareOnce(source, targetFolder, targetDevice, name, target, seams, betweenSlices,
                             attempt > 0 ? &changedFrom : nullptr, opened, made);
        if (result.kind != Kind::SourceChanged)
            return asOnTarget(result, target);
        changedFrom = opened;
    }
    return result;
}

CopyFailure copyNativeFile(const NativePlace& source, int targetFolder, dev_t targetDevice,
                           const QByteArray& name, const TargetWrites& target, const CopySeams& seams,
                           const std::function<void()>& betweenSlices) {
    NativeCopy made;
    if (CopyFailure failed =
            prepareNativeCopy(source, targetFolder, targetDevice, name, target, seams, betweenSlices, made))
        return failed;
    return made.publish();
}

int applyMode(int fd, mode_t mode) {
    if (::fchmod(fd, mode) != 0 && !bitsCannotBeKept(errno))
        return errno;
    // A file system of other bits may refuse the mode or take it without a word: only read-only, where
    // it has it, is asked of it.
    if ((mode & S_IWUSR) == 0)
        markReadOnly(fd);
    return 0;
}

} // namespace host
