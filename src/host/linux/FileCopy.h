#pragma once

#include <QByteArray>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace host {

// How a copy is written before it takes the target's name.
enum class TemporaryFiles {
    UnnamedWherePossible, // an unnamed file (O_TMPFILE) where the file system offers one
    NamedOnly,            // always a hidden, named file beside the target
};

// What a copy may be told from outside: the choices tests need to reach every path of the copy.
struct CopySeams {
    TemporaryFiles temporaries = TemporaryFiles::UnnamedWherePossible;
    // The content is moved in slices of at most this many bytes, fewer while the disk is slow.
    qint64 sliceBytes = qint64(8) << 20;
    // Runs after every slice of content, with the number of bytes moved so far.
    std::function<void(qint64)> afterSlice;
    // Runs when the finished copy stands closed under a temporary name, just before it takes the
    // target's.
    std::function<void()> beforeRenaming;
    // Whether the content may be cloned where the file system shares blocks (Btrfs, XFS): a clone takes
    // the whole file in one call, without slices, so a test that acts between slices turns it off.
    bool tryClone = true;
    // Puts one file system's writes on the disk, given an open folder there: 0, or -1 with errno.
    std::function<int(int)> syncFileSystem = ::syncfs;
    // Puts a finished copy on the disk before it takes the target's name, where the target is served
    // through FUSE, whose syncfs reaches neither a server nor an image: 0, or -1 with errno.
    std::function<int(int)> syncFile = ::fsync;
    // Puts the file or device that holds a FUSE drive on the disk, after that drive's syncfs, given it
    // open: 0, or -1 with errno.
    std::function<int(int)> syncBackingStore = ::fsync;
    // Moves an earlier file aside before the copy takes its name, as on a drive whose renaming over a
    // file removes that file first: tests reach that path on any drive.
    bool moveEarlierAside = false;
    // The process's umask as a run began: a copy made with bits it leaves whole needs no change of mode.
    mode_t umask = 0777;
};

// Why a copy failed.
struct CopyFailure {
    enum class Kind {
        None,
        Errno,          // err holds the reason
        NotRegularFile, // the source is no longer a regular file (a FIFO, a device, a folder)
        SourceChanged,  // the source kept changing while it was copied
        TimeNotKept,    // the target refuses to take the source's time
        CannotReplace,  // the drive cannot rename a file over another (a share without that extension)
    };
    CopyFailure() = default;
    CopyFailure(Kind why, int errnoValue, bool bySource)
        : kind(why)
        , err(errnoValue)
        , atSource(bySource) {}

    Kind kind = Kind::None;
    int err = 0;           // errno, for Kind::Errno
    bool atSource = false; // the source could not be read
    // The name in the target folder under which the earlier file now stands, where a failed naming
    // could not put it back.
    QByteArray earlierLeftAs;

    explicit operator bool() const { return kind != Kind::None; }
};

// A file named relative to an open folder, or by its whole path with AT_FDCWD.
struct NativePlace {
    int folder;
    QByteArray name;
};

// Copies the regular file source to the entry name of the open folder targetFolder: content (holes of
// a sparse file kept), exact modification time and permission bits, as far as the target keeps them.
// The copy is written to a new file beside the target and takes the target's name only when complete
// and checked against the source, so a failure leaves no partial file and keeps an existing target
// intact. A read-only target is refused; a link in the target's place is replaced, never written
// through.
// How the target's file system is written to.
struct TargetWrites {
    int tick = 1; // how many seconds the target's file system keeps as one
    // Whether the time of the published file must be looked at again: FAT through FUSE gives a file the
    // time of its renaming.
    bool lookAfterPublishing = false;
    // Whether each copy is put on the disk (fsync) before it takes its name: the target is served
    // through FUSE, where the flush at the end of the run cannot reach a server or the driver's files.
    bool syncEachFile = false;
    // False where the target keeps no times at all (some phones and cameras): its content is copied
    // without one.
    bool keepsTimes = true;
    // False where the file system shows permission bits of its own whatever a file is given: only a
    // read-only file is then asked of it.
    bool keepsModes = true;
    // Whether the time must be set on the named file, read back and set again until it holds: a share
    // over SMB drops a time set before the naming.
    bool setTimeAfterNaming = false;
    // False where renaming over a file first removes that file and then renames (SMB through gvfs or
    // smbnetfs): the earlier file is then moved aside until the copy has its name.
    bool renameReplacesInOneStep = true;
    // A network share: a call that a server which stopped answering cut off fails with EIO, which is
    // a drive not ready there, and no file is renamed while another descriptor holds it open.
    bool share = false;
};

class CopyDraft;

// A copy made beside its target and checked against its source, waiting for the target's name. Dropped
// unpublished, it leaves nothing behind: an unnamed file is closed, a temporary one removed.
class NativeCopy {
public:
    NativeCopy();
    NativeCopy(std::unique_ptr<CopyDraft> draft, const struct stat& source, int targetFolder, QByteArray name,
               const TargetWrites& target);
    ~NativeCopy();
    NativeCopy(NativeCopy&&) noexcept;
    NativeCopy& operator=(NativeCopy&&) noexcept;
    NativeCopy(const NativeCopy&) = delete;
    NativeCopy& operator=(const NativeCopy&) = delete;

    // Gives the copy the target's name (and the source's time again where the file system changed it
    // then). Once only.
    CopyFailure publish();

private:
    std::unique_ptr<CopyDraft> draft_;
    struct stat source_ {};
    int targetFolder_ = -1;
    QByteArray name_;
    TargetWrites target_;
};

// Everything of copyNativeFile up to the moment the copy takes the target's name: into made. It calls
// nothing that another copy could share, so copies into held folders may be prepared on several threads
// at once. betweenSlices may raise: the copy made so far is then dropped.
CopyFailure prepareNativeCopy(const NativePlace& source, int targetFolder, dev_t targetDevice,
                              const QByteArray& name, const TargetWrites& target, const CopySeams& seams,
                              const std::function<void()>& betweenSlices, NativeCopy& made);

// targetDevice is the target folder's device (a clone is not tried again between devices that refused);
// betweenSlices runs between two slices of content.
CopyFailure copyNativeFile(const NativePlace& source, int targetFolder, dev_t targetDevice,
                           const QByteArray& name, const TargetWrites& target, const CopySeams& seams,
                           const std::function<void()>& betweenSlices);

// Gives an open file or folder the permission bits mode. What a file system cannot keep (FAT has no
// bits but read-only) is not an error: there the read-only bit is set where mode asks for it and the
// file system has one. Gives errno.
int applyMode(int fd, mode_t mode);

} // namespace host
