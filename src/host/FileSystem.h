#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace host {

// Every path here is a drive-letter text: "c:\" for a root, "c:\home\anna" below it.
// Every operation that fails throws HostError.

struct DriveSpace {
    qint64 totalBytes = 0;
    qint64 availableBytes = 0;
    // False for a drive that reports no size at all (a FUSE driver such as fusefat gives no blocks):
    // it cannot be measured, and neither figure means anything. A real drive never has 0 blocks.
    bool measured = true;
};

struct FileEntry {
    QString name;
    bool hidden = false;
    bool readOnly = false;
    bool system = false;
};

// Whether a listing must say which files are read-only (it costs a look at every file).
enum class ReadOnlyDetail { Needed, NotNeeded };

// What the existence probe looks for.
enum class ProbeMask : int {
    PlainFiles = 0,  // plain files that are not hidden
    FoldersToo = 16, // folders as well
};

// What a target folder's file system keeps, as it was found by writing there.
struct TargetFolderTraits {
    // Times of source and target are equal when they fall in the same tick of this many seconds: the
    // coarser of the two file systems (two on FAT, one elsewhere).
    int timeTick = 1;
    // False where the target keeps no time at all: every later "only where needed" would copy again.
    bool keepsTimes = true;
    // Names that differ only in case are one file there (FAT, exFAT, a case-folding folder).
    bool foldsNames = false;
    // Names with : * ? " < > | or ending in a dot or a space cannot stand there (FAT, exFAT, NTFS).
    bool windowsNames = false;
    // Its driver cannot make names with letters beyond ASCII (some FAT drivers).
    bool asciiNamesOnly = false;
    // The largest file it holds, in bytes; 0 where it sets no limit of its own (FAT32: 4 GiB - 1).
    qint64 largestFile = 0;
    // How many copies into this folder, out of the source folder it was readied for, the drivers of the
    // two take at once; 0 where neither sets a bound of its own. A driver given more than it takes may
    // mix the requests up (fusefat wrote bytes of a directory entry into a file).
    int copiesAtOnce = 0;

    // Whether a name or a file of the copy may be refused here: only then is the whole tree looked
    // through before anything is written.
    bool refusesSome() const { return foldsNames || windowsNames || asciiNamesOnly || largestFile > 0; }
};

// Whether two file times, in whole seconds, fall in the same tick of tick seconds.
inline bool sameTick(qint64 a, qint64 b, int tick) {
    const auto tickOf = [tick](qint64 seconds) {
        return seconds >= 0 ? seconds / tick : -((-seconds + tick - 1) / tick);
    };
    return tickOf(a) == tickOf(b);
}

// How a folder text given to move a folder list is matched. Every other operation takes names exactly.
enum class FolderMatch {
    Exact,
    // Where no entry has exactly the name, the single entry that matches it ignoring case (a folder
    // path the program lower-cased on its way back after a failed drive change).
    ExactOrSingleCaseTwin,
};

// The room a target's file system has left, as it counts it.
struct TargetRoom {
    qint64 availableBytes = 0; // what a writer without the privilege of the reserve may still take
    qint64 blockBytes = 0;     // the unit a file's content is taken in: a block, a cluster on FAT
};

// A copy made beside its target, complete and checked against its source, that has not taken the
// target's name yet. Dropped unnamed, it leaves nothing under any name a user would see.
class PreparedCopy {
public:
    virtual ~PreparedCopy() = default;
    // Gives the copy the target's name; raises what copyFile raises.
    virtual void publish() = 0;
};

// The copies from one source folder into one target folder, made on several threads at once and named
// in whatever order their user chooses. Both folders are held open from the start, so no call here
// looks anything up by path or touches the service's own state: isNeeded and prepare may be called on
// any threads, at once, while the thread that uses the service goes on with it. A prepared copy must
// go before the FolderCopies it came from.
class FolderCopies {
public:
    virtual ~FolderCopies() = default;
    // Whether the target lacks a regular file of that name, or its time falls in another tick of
    // timeTick seconds than the source's: what "only where needed" asks. Raises what fails.
    virtual bool isNeeded(const QString& name, int timeTick) = 0;
    // Copies the file of that name as copyFile does, up to the moment it would take its name; raises
    // what copyFile raises. betweenSlices runs between the slices of a large file; it may raise, and
    // the copy is then dropped.
    virtual std::unique_ptr<PreparedCopy> prepare(const QString& name,
                                                  const std::function<void()>& betweenSlices) = 0;
    // The length of the source file of that name, or none where it cannot be read (its copy then says
    // why). Raises nothing.
    virtual std::optional<qint64> sourceLength(const QString& name) = 0;
    // The room the target folder's file system has left now, or none where it cannot be measured (a
    // FUSE driver that reports no size). Raises nothing.
    virtual std::optional<TargetRoom> targetRoom() = 0;
};

// The files of one folder, found when the listing is asked for and read later on any thread, at once
// with the service's other calls: reading it touches nothing of the service's own state.
class FolderListing {
public:
    virtual ~FolderListing() = default;
    // The folder's files as fileEntries gives them without the read-only detail; raises what fails.
    // betweenParts runs between the parts of a long listing.
    virtual QList<FileEntry> read(const std::function<void()>& betweenParts) = 0;
    // Whether it may be read beside the copies and the other listings of a run: false where the folder's
    // driver takes a bound number of requests at once, so that it is read on its own.
    virtual bool readsBesideOthers() const = 0;
};

// One FileSystem is used by one thread at a time: while a paste runs, only the paste's thread uses it,
// apart from the FolderCopies it hands out.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // One text per drive, in the order of the letters; the first character is the drive letter.
    virtual QStringList driveEntries() const = 0;
    // The drives follow the machine's mounts. From now on changed is called, on the calling thread
    // (the window's) from its event loop, whenever a file system may have been mounted or unmounted;
    // an empty function ends it. The drive table itself changes only at refreshDrives.
    virtual void watchDrives(std::function<void()> changed) = 0;
    // Takes up the machine's drives as they are now: a drive keeps its letter for as long as it stays
    // mounted, one that went away is no drive any more (its letter is free again), and a new one takes
    // the first free letter from d to z. True when driveEntries changed. Called on the window's thread
    // while no job uses this service.
    virtual bool refreshDrives() = 0;

    // The folder's text in the form every listing reports it; fails when it cannot be reached.
    virtual QString folderText(const QString& folder, FolderMatch match) = 0;
    // Names of the folder's subfolders in list order (by name ignoring case, ties by exact bytes).
    // A link that leads back to a folder the path already passes through is left out.
    virtual QStringList subfolderNames(const QString& folder) = 0;
    // The folder's regular files (and links to them), in list order, with their attributes; with
    // ReadOnlyDetail::NotNeeded every file may be reported as writable.
    // betweenParts runs between the parts of a long listing, so the window can stay alive meanwhile.
    virtual QList<FileEntry> fileEntries(const QString& folder, ReadOnlyDetail detail,
                                         const std::function<void()>& betweenParts) = 0;
    QList<FileEntry> fileEntries(const QString& folder, ReadOnlyDetail detail) {
        return fileEntries(folder, detail, {});
    }
    // The folder's files, to be read later, on any thread. Raises what fails in finding the folder.
    virtual std::unique_ptr<FolderListing> folderListing(const QString& folder) = 0;

    virtual qint64 fileLength(const QString& file) = 0;
    // Last-modification time in whole seconds since the epoch.
    virtual qint64 fileTime(const QString& file) = 0;

    // Copies content, exact modification time and permission bits; the target appears only when complete
    // and only when it is a true copy of one version of the source.
    // betweenSlices runs between the slices of a large file, so the window can stay alive meanwhile.
    virtual void copyFile(const QString& source, const QString& target,
                          const std::function<void()>& betweenSlices) = 0;
    void copyFile(const QString& source, const QString& target) { copyFile(source, target, {}); }
    // The copies from sourceFolder into targetFolder (which exists), for files named later. Call it
    // after confineWritesTo: the target is held as copyFile would write it.
    virtual std::unique_ptr<FolderCopies> folderCopies(const QString& sourceFolder,
                                                       const QString& targetFolder) = 0;
    // Creates one folder whose parent exists, with the permission bits of modelFolder (the source
    // folder it copies) where one is given.
    virtual void createFolder(const QString& folder, const QString& modelFolder) = 0;
    // Removes a folder the run made, where it is still empty: whatever was put into it meanwhile keeps
    // it. Gives whether it went; raises only where its parent cannot be reached.
    virtual bool removeEmptyFolder(const QString& folder) = 0;
    // Until called again (an empty text ends it), writes below root never follow a link: every folder
    // under root is entered without following one, so a link in the target cannot send a copy
    // elsewhere; a link where a folder must be fails with errors::LinkInTarget. root itself is taken
    // as it stands: the user chose it.
    virtual void confineWritesTo(const QString& root) = 0;
    // The name of what was found at path, or an empty text.
    virtual QString probe(const QString& path, ProbeMask mask) = 0;
    // Readies targetFolder for the copies of a run from sourceFolder, once per folder and run: removes
    // the temporary files a killed copy left there (never a name that sourceFolder holds), and tells
    // what the target keeps. betweenParts runs while a large folder is looked through.
    virtual TargetFolderTraits prepareTargetFolder(const QString& targetFolder, const QString& sourceFolder,
                                                   const std::function<void()>& betweenParts) = 0;
    TargetFolderTraits prepareTargetFolder(const QString& targetFolder, const QString& sourceFolder) {
        return prepareTargetFolder(targetFolder, sourceFolder, {});
    }
    // What a folder at targetFolder keeps, or would keep once made: a folder that does not exist yet lies
    // on the file system of the nearest folder above it that does, and folds names as that one does.
    // Found as prepareTargetFolder finds it (by writing a probe there once per file system and run), but
    // nothing of the copy is written and nothing is swept. Call it after confineWritesTo.
    virtual TargetFolderTraits targetFolderTraits(const QString& targetFolder) = 0;
    // Puts everything written since confineWritesTo on the disk, each file system written once;
    // whileWaiting runs every few milliseconds until it is done. A write-back error raises an error.
    virtual void flushWrites(const std::function<void()>& whileWaiting) = 0;
    virtual DriveSpace driveSpace(const QString& path) = 0;

    // Whether inner is outer or lies below it, by whole path components or by where both really lead.
    virtual bool isSameOrInside(const QString& inner, const QString& outer) = 0;
};

} // namespace host
