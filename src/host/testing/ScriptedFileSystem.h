#pragma once

#include "host/FileSystem.h"
#include "host/HostError.h"

#include <QHash>
#include <QSet>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace host {

// Passes every call to a real file system, but lets a test make chosen calls fail, fix the drive
// figures, or act right after a file has been copied.
class ScriptedFileSystem : public FileSystem {
public:
    explicit ScriptedFileSystem(FileSystem& real)
        : real_(real) {}

    // Copying onto this target path fails with the error number.
    QHash<QString, int> failingCopyTargets;
    // A copy of a folder's files to this target fails with the error number when it stands complete
    // beside the target and is about to take its name: its draft exists then.
    QHash<QString, int> failingNamings;
    // Reading a folder at this path (folder text, listings) fails with the error number.
    QHash<QString, int> failingFolders;
    // Listing this folder's subfolders or files fails with the error number; the folder itself is found,
    // as a folder is that exists but may not be read.
    QHash<QString, int> unlistableFolders;
    // Creating this folder fails with the error number.
    QHash<QString, int> failingCreations;
    // The drive figures every query gives, in place of the real ones.
    std::optional<DriveSpace> fixedSpace;
    // The drive-space query of a path on one of these drive letters fails.
    QSet<QChar> failingSpaceDrives;
    // Runs before every reading of a folder (folder text, listings), with its path: lets a test raise
    // an error of its own choosing there, such as one that no host service would raise.
    std::function<void(const QString&)> beforeFolderRead;
    // What every target folder is said to keep, in place of what the real one keeps (a FAT stick, say).
    std::optional<TargetFolderTraits> claimedTraits;
    // What a folder and every folder below it are said to keep, as if a drive were mounted there; the
    // deepest one that holds a target folder counts, before claimedTraits.
    QHash<QString, TargetFolderTraits> claimedTraitsBelow;
    // Putting the writes on the disk fails with the error number.
    int failingFlush = 0;
    // Counts the flushes at the ends of runs.
    int flushes = 0;
    // Runs before every copy, with the source and target paths, on the thread that copies: lets a test
    // hold a copy back, as a drive that takes long for one call would.
    std::function<void(const QString&, const QString&)> beforeCopy;
    // Runs after every successful copy, with the source and target paths.
    std::function<void(const QString&, const QString&)> afterCopy;
    // Runs when a copy of a folder's files stands ready beside its target, with the source and target
    // paths, on the thread that made it: before the copy takes its name, which may be much later.
    std::function<void(const QString&, const QString&)> afterPrepared;
    // Runs before every look of "only where needed" at a folder's file, with the source and target paths,
    // on the thread that looks: lets a test make the look fail with what it raises.
    std::function<void(const QString&, const QString&)> beforeLook;
    // Runs before a copy of a folder's files takes its name, with the source and target paths.
    std::function<void(const QString&, const QString&)> beforeNaming;
    // Runs when a copy of a folder's files is no longer being made, whether it was made, failed or was
    // dropped, with the source and target paths, on the thread that made it.
    std::function<void(const QString&, const QString&)> preparationEnded;
    // Counts every copyFile call that succeeded.
    int copies = 0;

    // Waits, at most limit, until the copies of every folder handed out are let go: each copy made from
    // them named or dropped, also by a thread that was left waiting on its drive and came back. Gives
    // whether they were.
    bool waitUntilCopiesLetGo(std::chrono::milliseconds limit);
    // Told by the copies of a folder as they are made and let go, on any thread.
    void folderCopiesMade();
    void folderCopiesLetGo();

    QStringList driveEntries() const override { return real_.driveEntries(); }
    void watchDrives(std::function<void()> changed) override { real_.watchDrives(std::move(changed)); }
    bool refreshDrives() override { return real_.refreshDrives(); }
    QString folderText(const QString& folder, FolderMatch match) override;
    QStringList subfolderNames(const QString& folder) override;
    QList<FileEntry> fileEntries(const QString& folder, ReadOnlyDetail detail,
                                 const std::function<void()>& betweenParts) override;
    using FileSystem::fileEntries;
    // The scripted failures and beforeFolderRead are met when the listing is asked for, on the thread that
    // asks; an error then is raised where the listing is read.
    std::unique_ptr<FolderListing> folderListing(const QString& folder) override;
    qint64 fileLength(const QString& file) override { return real_.fileLength(file); }
    qint64 fileTime(const QString& file) override { return real_.fileTime(file); }
    using FileSystem::copyFile;
    void copyFile(const QString& source, const QString& target,
                  const std::function<void()>& betweenSlices) override;
    std::unique_ptr<FolderCopies> folderCopies(const QString& sourceFolder,
                                               const QString& targetFolder) override;
    void createFolder(const QString& folder, const QString& modelFolder) override;
    bool removeEmptyFolder(const QString& folder) override;
    void confineWritesTo(const QString& root) override { real_.confineWritesTo(root); }
    QString probe(const QString& path, ProbeMask mask) override { return real_.probe(path, mask); }
    TargetFolderTraits targetFolderTraits(const QString& targetFolder) override;
    using FileSystem::prepareTargetFolder;
    TargetFolderTraits prepareTargetFolder(const QString& targetFolder, const QString& sourceFolder,
                                           const std::function<void()>& betweenParts) override;
    void flushWrites(const std::function<void()>& whileWaiting) override;
    DriveSpace driveSpace(const QString& path) override;
    bool isSameOrInside(const QString& inner, const QString& outer) override {
        return real_.isSameOrInside(inner, outer);
    }

private:
    // The traits a test claims for a target folder, where it claims any.
    std::optional<TargetFolderTraits> claimedTraitsOf(const QString& targetFolder) const;
    void failIfListed(const QHash<QString, int>& list, const QString& path) const;
    void failFolderReadIfScripted(const QString& folder) const;

    FileSystem& real_;
    std::mutex letGoMutex_;
    std::condition_variable letGo_;
    int folderCopiesHeld_ = 0;
};

} // namespace host
