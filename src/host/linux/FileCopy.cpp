#include "host/linux/FileCopy.h"

#include "host/FileSystem.h"
#include "host/linux/Fd.h"
#include "host/linux/OwnDescriptors.h"
#include "host/linux/TargetTraits.h"
#include "host/linux/TemporaryFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <linux/fs.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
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

// The source could not be read.
CopyFailure sourceFailure(int err) {
    return {Kind::Errno, err, true};
}

// The copy could not be written.
CopyFailure targetFailure(int err) {
    return {Kind::Errno, err, false};
}

CopyFailure failure(Kind kind) {
    return {kind, 0, true};
}

// A failure as the target's drive means it: on a network share, a call that a server which stopped
// answering cut off fails with EIO, and that is a drive that is not ready, not a damaged disk.
CopyFailure asOnTarget(CopyFailure failed, const TargetWrites& target) {
    if (target.share && failed.kind == Kind::Errno && !failed.atSource && failed.err == EIO)
        failed.err = ENOTCONN;
    return failed;
}

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same version of the same file: nothing written to it, nothing replaced.
bool sameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

// Opens the source for reading without ever blocking or touching a device: its type is checked on a
// descriptor that does not open the file itself, and only a regular file is then opened through it.
CopyFailure openSource(const NativePlace& source, Fd& in, struct stat& st) {
    const Fd looked(::openat(source.folder, source.name.constData(), O_PATH | O_CLOEXEC));
    if (looked.get() < 0 || ::fstat(looked.get(), &st) != 0)
        return sourceFailure(errno);
    if (!S_ISREG(st.st_mode))
        return failure(Kind::NotRegularFile);
    // Opened through the descriptor, it is the very file that was looked at.
    constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (const int descriptors = ownDescriptorFolder(); descriptors >= 0) {
        in.reset(::openat(descriptors, DescriptorName(looked.get()).text(), readFlags));
        if (in.get() >= 0)
            return {};
        if (errno != ENOENT)
            return sourceFailure(errno);
    }
    // No /proc: open the name again, and make sure it is still the file that was looked at.
    in.reset(::openat(source.folder, source.name.constData(), readFlags));
    struct stat again {};
    if (in.get() < 0 || ::fstat(in.get(), &again) != 0)
        return sourceFailure(errno);
    if (!S_ISREG(again.st_mode) || again.st_ino != st.st_ino || again.st_dev != st.st_dev)
        return failure(Kind::NotRegularFile);
    st = again;
    return {};
}

// Times compare within a tick (a second, two on FAT), so a file changed again within the tick of its
// copy would look unchanged to every later "only where needed". A source whose time lies in the tick
// that is still running is therefore copied only once that tick is over, by the coarser of the source's
// and the target's ticks: any later change then shows.
// The window is kept alive meanwhile: whileWaiting runs every few milliseconds.
void waitUntilTimeIsPast(int fd, const struct timespec& mtime, int targetTimeTick,
                         const std::function<void()>& whileWaiting) {
    // File times come from the kernel's coarse clock, which may lag the precise one by a few
    // milliseconds: the tick is over only when the coarse clock has left it too.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    constexpr time_t longestTick = 2;
    if (now.tv_sec >= mtime.tv_sec + longestTick)
        return; // past on every file system: the common case costs no further look
    const time_t tick = std::max<time_t>(sourceTimeTick(fd), targetTimeTick);
    const time_t over = mtime.tv_sec - mtime.tv_sec % tick + tick;
    // A time far in the future (a wrong clock) is no running tick: waiting for it could take hours.
    if (now.tv_sec >= over || mtime.tv_sec > now.tv_sec + tick)
        return;
    constexpr long stepNs = 10000000;
    while (now.tv_sec < over) {
        // In short steps up to the end of the tick, then on in steps until the coarse clock follows.
        struct timespec precise {};
        ::clock_gettime(CLOCK_REALTIME, &precise);
        struct timespec until {
            precise.tv_sec, precise.tv_nsec + stepNs
        };
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        ::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr);
        if (whileWaiting)
            whileWaiting();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
}

// Source and target devices between which a clone failed: not asked again, by any copy of the process.
// Copies on several threads share it, hence the lock.
class CloneRefusals {
public:
    bool contains(std::pair<dev_t, dev_t> devices) {
        const std::lock_guard lock(mutex_);
        return pairs_.contains(devices);
    }
    void insert(std::pair<dev_t, dev_t> devices) {
        const std::lock_guard lock(mutex_);
        pairs_.insert(devices);
    }

private:
    std::mutex mutex_;
    std::set<std::pair<dev_t, dev_t>> pairs_;
};

CloneRefusals& cannotClone() {
    static CloneRefusals refusals;
    return refusals;
}

// Writes n bytes at *at (moving it on), or at the descriptor's position; errno on failure.
int writeAll(int out, const char* data, ssize_t n, off_t* at) {
    for (ssize_t written = 0; written < n;) {
        const auto rest = static_cast<size_t>(n - written);
        const ssize_t w = at != nullptr ? ::pwrite(out, data + written, rest, *at + written)
                                        : ::write(out, data + written, rest);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += w;
    }
    if (at != nullptr)
        *at += n;
    return 0;
}

// The source ended before the length it had when the copy began.
constexpr int endedEarly = -1;

// Moves content from in to out in slices: in the kernel where it can, by reading and writing where it
// cannot. A range [from, end) is moved at the same offsets; otherwise everything from the descriptors'
// own positions up to the real end of the source, whatever its length said.
// A slice is sized by the time it takes, up to the seams' size: the window turns only between slices,
// and a disk busy writing back can make 8 MiB take a tenth of a second.
class ContentMover {
public:
    ContentMover(int in, int out, const CopySeams& seams, const std::function<void()>& betweenSlices)
        : in_(in)
        , out_(out)
        , seams_(seams)
        , betweenSlices_(betweenSlices)
        , smallestSlice_(qMin(seams.sliceBytes, smallestSliceBytes))
        , sliceBytes_(qMin(seams.sliceBytes, firstSliceBytes)) {}

    qint64 moved() const { return moved_; }
    // Whether the last failure was the source's: it could not be read.
    bool readFailed() const { return readFailed_; }
    // For a look at the source's layout that failed: the source's failure err.
    int sourceFailed(int err) {
        readFailed_ = true;
        return err;
    }

    // Everything up to length; with no length known (0), up to the real end.
    int moveAll(qint64 length) {
        while (length == 0 || moved_ < length) {
            const qint64 wanted = length == 0 ? sliceBytes_ : qMin(sliceBytes_, length - moved_);
            const ssize_t n = slice(nullptr, wanted);
            if (n < 0)
                return errno;
            if (n == 0)
                return length == 0 ? 0 : endedEarly;
        }
        return 0;
    }

    int moveRange(off_t from, off_t end) {
        while (from < end) {
            const ssize_t n = slice(&from, qMin<qint64>(sliceBytes_, end - from));
            if (n < 0)
                return errno;
            if (n == 0)
                return endedEarly;
        }
        return 0;
    }

private:
    // Moves up to wanted bytes; 0 at the real end, -1 with errno on failure.
    ssize_t slice(off_t* at, qint64 wanted) {
        if (moved_ > 0 && betweenSlices_)
            betweenSlices_();
        for (;;) {
            ssize_t n = 0;
            if (kernelCopy_) {
                off_t outAt = at != nullptr ? *at : 0;
                const qint64 startNs = monotonicNs();
                n = ::copy_file_range(in_, at, out_, at != nullptr ? &outAt : nullptr,
                                      static_cast<size_t>(wanted), 0);
                if (n < 0 && errno == EINTR)
                    continue;
                if (n > 0) {
                    fitSlice(n, monotonicNs() - startNs);
                    return counted(n);
                }
                // Not offered here, no content as far as the kernel copy sees (files of /proc), or a
                // failure that does not say whether it was the reading or the writing: reading and
                // writing apart find out whether the source really ends, and which side fails.
                kernelCopy_ = false;
            }
            // Each copy its own buffer, made only when the kernel copy fails: copies on other threads
            // may read meanwhile.
            if (!buffer_)
                buffer_ = std::make_unique_for_overwrite<char[]>(bufferBytes);
            const auto size = static_cast<size_t>(qMin<qint64>(wanted, bufferBytes));
            n = at != nullptr ? ::pread(in_, buffer_.get(), size, *at) : ::read(in_, buffer_.get(), size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                readFailed_ = true;
            if (n <= 0)
                return n;
            if (writeAll(out_, buffer_.get(), n, at) != 0)
                return -1;
            return counted(n);
        }
    }

    static qint64 monotonicNs() {
        struct timespec now {};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    }

    // Halves the slice when a whole one took longer than a few milliseconds, doubles it when it was quick.
    void fitSlice(ssize_t moved, qint64 tookNs) {
        constexpr qint64 quickNs = 4000000;
        constexpr qint64 slowNs = 8000000;
        if (tookNs > slowNs)
            sliceBytes_ = qMax(smallestSlice_, sliceBytes_ / 2);
        else if (tookNs < quickNs && moved == sliceBytes_)
            sliceBytes_ = qMin(seams_.sliceBytes, sliceBytes_ * 2);
    }

    ssize_t counted(ssize_t n) {
        moved_ += n;
        if (seams_.afterSlice)
            seams_.afterSlice(moved_);
        return n;
    }

    static constexpr qint64 bufferBytes = qint64(1) << 17;
    static constexpr qint64 smallestSliceBytes = qint64(1) << 17;
    static constexpr qint64 firstSliceBytes = qint64(1) << 20;
    int in_;
    int out_;
    const CopySeams& seams_;
    const std::function<void()>& betweenSlices_;
    const qint64 smallestSlice_;
    qint64 sliceBytes_;
    bool kernelCopy_ = true;
    bool readFailed_ = false;
    qint64 moved_ = 0;
    std::unique_ptr<char[]> buffer_;
};

// Copies only the parts of a sparse file that hold data; the holes stay holes in the copy.
int copySparse(int in, off_t size, ContentMover& mover) {
    off_t at = 0;
    while (at < size) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0)
            return errno == ENXIO ? 0 : mover.sourceFailed(errno); // ENXIO: a hole up to the end
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return mover.sourceFailed(errno);
        if (const int err = mover.moveRange(data, hole))
            return err;
        at = hole;
    }
    return 0;
}

} // namespace

// Where the copy is written until it takes the target's name.
class CopyDraft {
public:
    CopyDraft(int folder, const QByteArray& name, mode_t mode, const TargetWrites& target,
              const CopySeams& seams)
        : folder_(folder)
        , name_(name)
        , mode_(mode)
        , target_(target)
        , seams_(seams) {}
    ~CopyDraft() {
        // Closed before it is removed: a share removes no file that is still open on it.
        out_.reset();
        if (!temporary_.isEmpty())
            ::unlinkat(folder_, temporary_.constData(), 0);
    }
    CopyDraft(const CopyDraft&) = delete;
    CopyDraft& operator=(const CopyDraft&) = delete;

    int fd() const { return out_.get(); }
    bool named() const { return !unnamed_; }

    int create(TemporaryFiles temporaries) {
        if (temporaries == TemporaryFiles::UnnamedWherePossible) {
            out_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_));
            if (out_.get() >= 0) {
                unnamed_ = true;
                return 0;
            }
            if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
                return errno;
        }
        if (const int refusal = refusesReplacement())
            return refusal;
        // An owner-only file under a fresh hidden name, held while it is written so that a later run
        // can tell it from the leftover of a run that was killed.
        return createTemporary(folder_, temporary_, out_);
    }

    // Gives the finished copy the target's name.
    int publish() {
        if (unnamed_) {
            // A new name is simply given to the finished file; only a taken one needs the rename.
            const int err = linkUnnamed(name_);
            if (err == 0) {
                const int closeError = closeOut();
                if (closeError != 0)
                    ::unlinkat(folder_, name_.constData(), 0); // our own new file, never complete
                return closeError;
            }
            if (err != EEXIST)
                return err;
            if (const int refusal = refusesReplacement())
                return refusal;
            // Held before it has a name a sweep could take; a file without a name needs no lock, and
            // most copies never get one.
            if (const int lockError = holdAsRunning(out_.get()))
                return lockError;
            if (const int linkError = linkUnderTemporaryName())
                return linkError;
        }
        // The draft stays held until it has its name: closing it lets its lock go, and a sweep of another
        // program would take it for a leftover in the instant before the renaming. A share refuses to
        // rename a file that is still open, so there the draft goes unheld for that instant.
        Fd guard;
        if (!target_.share)
            guard = holdOpenAgain();
        if (const int err = closeOut())
            return err;
        if (seams_.beforeRenaming)
            seams_.beforeRenaming();
        if (!target_.renameReplacesInOneStep || seams_.moveEarlierAside)
            return renameKeepingEarlier();
        if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0)
            return errno;
        temporary_.clear();
        return 0;
    }

    // Where the earlier file went when neither the naming nor its way back succeeded; empty otherwise.
    const QByteArray& leftAside() const { return leftAside_; }

private:
    // A read-only target is not replaced, also not for root; a link in its place is replaced itself.
    int refusesReplacement() const {
        struct stat target {};
        if (::fstatat(folder_, name_.constData(), &target, AT_SYMLINK_NOFOLLOW) != 0)
            return errno == ENOENT ? 0 : errno;
        if (S_ISREG(target.st_mode) && !(target.st_mode & S_IWUSR))
            return EACCES;
        if (S_ISDIR(target.st_mode))
            return EISDIR;
        return 0;
    }

    // A second descriptor of the draft, held as running, that outlives the closing of the first; none
    // where it cannot be had (the draft then goes unheld for the instant of its renaming, as before).
    Fd holdOpenAgain() const {
        Fd guard(::openat(folder_, temporary_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat byGuard {};
        struct stat byDraft {};
        if (guard.get() < 0 || ::fstat(guard.get(), &byGuard) != 0 || ::fstat(out_.get(), &byDraft) != 0 ||
            byGuard.st_ino != byDraft.st_ino || byGuard.st_dev != byDraft.st_dev ||
            holdAsRunning(guard.get()) != 0)
            return Fd();
        return guard;
    }

    // Where renaming over a file removes that file first and renames after, a failed renaming would
    // leave neither version: the earlier file is moved aside first and removed only once the copy has
    // its name, and put back where the naming fails.
    int renameKeepingEarlier() {
        struct stat earlier {};
        QByteArray aside;
        if (::fstatat(folder_, name_.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0) {
            aside = asideName(name_);
            if (!aside.isEmpty() && ::renameat(folder_, name_.constData(), folder_, aside.constData()) != 0)
                return errno;
        } else if (errno != ENOENT) {
            return errno;
        }
        if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0) {
            const int err = errno;
            if (!aside.isEmpty() && ::renameat(folder_, aside.constData(), folder_, name_.constData()) != 0)
                leftAside_ = aside;
            return err;
        }
        temporary_.clear();
        if (!aside.isEmpty() && ::unlinkat(folder_, aside.constData(), 0) != 0)
            return errno; // the copy stands, but a file of ours would stay beside it
        return 0;
    }

    // Gives the unnamed file a name; EEXIST when the name is taken.
    int linkUnnamed(const QByteArray& name) const {
        if (::linkat(out_.get(), "", folder_, name.constData(), AT_EMPTY_PATH) == 0)
            return 0;
        if (errno == EEXIST)
            return EEXIST;
        // Without the privilege for AT_EMPTY_PATH, the same through /proc.
        const int descriptors = ownDescriptorFolder();
        if (descriptors < 0)
            return ENOENT;
        return ::linkat(descriptors, DescriptorName(out_.get()).text(), folder_, name.constData(),
                        AT_SYMLINK_FOLLOW) == 0
                   ? 0
                   : errno;
    }

    int linkUnderTemporaryName() {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const QByteArray candidate = temporaryName();
            const int err = linkUnnamed(candidate);
            if (err != EEXIST) {
                if (err == 0)
                    temporary_ = candidate;
                return err;
            }
        }
        return EEXIST;
    }

    int closeOut() {
        if (::close(out_.release()) != 0)
            return errno;
        return 0;
    }

    int folder_;
    QByteArray name_;
    mode_t mode_;
    const TargetWrites target_;
    const CopySeams& seams_;
    Fd out_;
    bool unnamed_ = false;
    QByteArray temporary_;
    QByteArray leftAside_;
};

namespace {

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
    constexpr long fuseMagic = 0x65735546;
    struct statfs fs {};
    struct stat existing {};
    return (err == EPERM || err == ENOSYS || err == EOPNOTSUPP) && ::fstatfs(folder, &fs) == 0 &&
           fs.f_type == fuseMagic && ::fstatat(folder, name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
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

// A change of a file shows in its length a moment before it shows in its times: a truncation frees the
// blocks between the two, which takes a while for a large file. A version whose length differs from the
// one an earlier attempt saw while both its times are still that version's is no version yet: it is
// waited for, a bounded while, until its times follow. False where they never did.
bool waitUntilSettled(int fd, struct stat& st, const struct stat& changedFrom) {
    constexpr int looks = 1000;
    constexpr struct timespec pause { 0, 1000000 };
    for (int look = 0; look < looks; ++look) {
        const bool unsettled = st.st_size != changedFrom.st_size &&
                               sameTime(st.st_mtim, changedFrom.st_mtim) &&
                               sameTime(st.st_ctim, changedFrom.st_ctim);
        if (!unsettled)
            return true;
        ::nanosleep(&pause, nullptr);
        if (::fstat(fd, &st) != 0)
            return false;
    }
    return false;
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

    ContentMover mover(in.get(), draft.fd(), seams, betweenSlices);
    bool cloned = false;
    const std::pair<dev_t, dev_t> devices{before.st_dev, targetDevice};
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
    if (::fchmod(fd, mode) == 0)
        return 0;
    if (!bitsCannotBeKept(errno))
        return errno;
    // A file system of other bits: only read-only, where it has it, is asked of it.
    struct stat st {};
    if ((mode & S_IWUSR) == 0 && ::fstat(fd, &st) == 0)
        ::fchmod(fd, st.st_mode & 07777 & ~mode_t{0222});
    return 0;
}

} // namespace host
