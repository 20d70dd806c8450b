#include "host/linux/TargetTraits.h"

#include "host/linux/Fd.h"
#include "host/linux/NetworkShares.h"
#include "host/linux/TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace host {

namespace {

// File system types that linux/magic.h may lack on older systems.
constexpr long f2fsMagic = 0xF2F52010;
constexpr long zfsMagic = 0x2FC12FC1;
constexpr long bcachefsMagic = 0xCA451A4E;

// A time with an odd second and a fraction: what a file system makes of it shows how finely it keeps
// times (FAT goes down to the even second below).
constexpr struct timespec probeTime { 1000000001, 500000000 };

// FAT keeps times to the even second in directory entries whose size field has 32 bits.
constexpr qint64 largestFatFile = (qint64(1) << 32) - 1;

// The kernel's own NTFS drivers (ntfs3, and the old ntfs).
constexpr long ntfs3Magic = 0x7366746E;
constexpr long ntfsMagic = 0x5346544E;

// NTFS shows the attributes of its files through an extended attribute of its own, in ntfs-3g and in
// the kernel's driver alike: how it is told apart where FUSE hides which file system it serves.
bool isNtfs(int file) {
    struct statfs fs {};
    if (::fstatfs(file, &fs) == 0 && (fs.f_type == ntfs3Magic || fs.f_type == ntfsMagic))
        return true;
    char attributes[4];
    return ::fgetxattr(file, "system.ntfs_attrib_be", attributes, sizeof attributes) >= 0;
}

// Whether the driver can make a name with a letter beyond ASCII beside the probe: some FAT drivers
// cannot, and refuse it only when a file takes it.
bool makesOnlyAsciiNames(int folder, const QByteArray& probeName) {
    const QByteArray name = probeName + "\xc3\xa9"; // an e with an acute accent
    const int made = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (made < 0)
        return errno != ENOSPC && errno != EDQUOT && errno != EIO && errno != EROFS;
    ::close(made);
    removeOwnFile(folder, name);
    return false;
}

// Renames the probe to a fresh temporary name (name follows it) and looks whether its time stayed.
bool timeSurvivesRenaming(int folder, QByteArray& name, time_t time) {
    const QByteArray renamed = temporaryName();
    if (::renameat(folder, name.constData(), folder, renamed.constData()) != 0)
        return false;
    name = renamed;
    struct stat after {};
    return ::fstatat(folder, name.constData(), &after, AT_SYMLINK_NOFOLLOW) == 0 &&
           after.st_mtim.tv_sec == time;
}

bool timeCannotBeSet(int err) {
    return err == ENOSYS || err == EOPNOTSUPP || err == EPERM;
}

bool isLinuxOwnType(long fileSystemType) {
    switch (fileSystemType) {
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case OVERLAYFS_SUPER_MAGIC:
    case f2fsMagic:
    case zfsMagic:
    case bcachefsMagic:
        return true;
    default:
        return false;
    }
}

} // namespace

bool foldsCaseHere(int folder) {
    int flags = 0;
    return ::ioctl(folder, FS_IOC_GETFLAGS, &flags) == 0 && (flags & FS_CASEFOLD_FL) != 0;
}

bool onLinuxOwnFileSystem(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && isLinuxOwnType(static_cast<long>(fs.f_type));
}

int sourceTimeTick(int fd) {
    return onLinuxOwnFileSystem(fd) ? 1 : 2;
}

int timeTickOfType(long fileSystemType) {
    return isLinuxOwnType(fileSystemType) ? 1 : 2;
}

namespace {

// Whether the probe's time, set before it was renamed and closed, still stands once it is closed; a
// share is looked at again a moment later, in case it is still busy with the file it just closed.
bool timeSurvivesClosing(int folder, const QByteArray& name, time_t time, bool share) {
    constexpr struct timespec pauseOnShare { 0, 50000000 };
    struct stat closed {};
    if (::fstatat(folder, name.constData(), &closed, AT_SYMLINK_NOFOLLOW) != 0 ||
        closed.st_mtim.tv_sec != time)
        return false;
    if (!share)
        return true;
    ::nanosleep(&pauseOnShare, nullptr);
    return ::fstatat(folder, name.constData(), &closed, AT_SYMLINK_NOFOLLOW) == 0 &&
           closed.st_mtim.tv_sec == time;
}

// Whether a time set on the closed probe by its name holds.
bool timeHoldsOnClosedFile(int folder, const QByteArray& name, time_t time) {
    const struct timespec times[2] = {probeTime, probeTime};
    struct stat after {};
    return ::utimensat(folder, name.constData(), times, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstatat(folder, name.constData(), &after, AT_SYMLINK_NOFOLLOW) == 0 &&
           after.st_mtim.tv_sec == time;
}

} // namespace

int findTargetTraits(int folder, TargetFolderTraits& traits, WriteHabits& habits) {
    traits = TargetFolderTraits();
    habits = WriteHabits();
    if (onLinuxOwnFileSystem(folder))
        return 0;
    struct stat at {};
    if (::fstat(folder, &at) != 0)
        return errno;
    const ShareKind kind = shareKindOf(at.st_dev);
    habits.share = kind.share;
    habits.renameReplacesInOneStep = kind.renameReplacesInOneStep;
    QByteArray name;
    Fd file;
    if (const int err = createTemporary(folder, name, file))
        return err;
    // Closed before it is removed: a share removes no file that is still open on it.
    const struct Removal {
        int folder;
        const QByteArray& name;
        Fd& file;
        ~Removal() {
            file.reset();
            removeOwnFile(folder, name);
        }
    } removal{folder, name, file};

    struct stat made {};
    if (::fstat(file.get(), &made) != 0)
        return errno;
    habits.keepsModes = (made.st_mode & 0777) == temporaryMode;

    // A byte of content: a share over SMB replaces the time at the closing only of a file written to.
    // On a drive too full for it the closing is not looked at (nothing will be copied there anyway).
    const bool written = ::write(file.get(), "d", 1) == 1;
    const struct timespec times[2] = {probeTime, probeTime};
    struct stat kept {};
    if (::futimens(file.get(), times) != 0) {
        if (!timeCannotBeSet(errno))
            return errno;
        traits.keepsTimes = false;
    } else if (::fstat(file.get(), &kept) != 0) {
        return errno;
    } else if (kept.st_mtim.tv_sec == probeTime.tv_sec) {
        traits.timeTick = 1;
    } else if (kept.st_mtim.tv_sec == probeTime.tv_sec - 1 || kept.st_mtim.tv_sec == probeTime.tv_sec + 1) {
        traits.timeTick = 2;
        // Finding the limit by asking for a longer file would fill the whole stick on some drivers.
        traits.largestFile = largestFatFile;
    } else {
        traits.keepsTimes = false;
    }
    if (traits.keepsTimes)
        habits.renamingKeepsTime = timeSurvivesRenaming(folder, name, kept.st_mtim.tv_sec);
    // The same name in capitals finds the file where the file system folds names.
    struct stat folded {};
    traits.foldsNames = ::fstatat(folder, name.toUpper().constData(), &folded, AT_SYMLINK_NOFOLLOW) == 0;
    // Those that fold names are FAT, exFAT, NTFS and Windows' network shares: all keep its rules. NTFS
    // through ntfs-3g does not fold, but such a disk is there to be read by Windows, which would.
    traits.windowsNames = traits.foldsNames || isNtfs(file.get());
    traits.foldsNames = traits.windowsNames;
    traits.asciiNamesOnly = makesOnlyAsciiNames(folder, name);
    // What the renaming and the closing did to the time: a share over SMB drops it.
    file.reset();
    if (traits.keepsTimes && written && !timeSurvivesClosing(folder, name, kept.st_mtim.tv_sec, kind.share)) {
        habits.setTimeAfterNaming = true;
        traits.keepsTimes = timeHoldsOnClosedFile(folder, name, kept.st_mtim.tv_sec);
    }
    if (kind.keepsNoTimes)
        traits.keepsTimes = false;
    return 0;
}

} // namespace host
