#pragma once

#include "host/FileSystem.h"
#include "host/linux/DriveTable.h"
#include "host/linux/FileCopy.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace host {

// The file-system services on Linux.
class LinuxFileSystem : public FileSystem {
public:
    // Without a source the drive table stays as it is given.
    explicit LinuxFileSystem(DriveTable drives, std::unique_ptr<DriveSource> source = {});
    ~LinuxFileSystem() override;

    QStringList driveEntries() const override;
    void watchDrives(std::function<void()> changed) override;
    bool refreshDrives() override;
    QString folderText(const QString& folder, FolderMatch match) override;
    QStringList subfolderNames(const QString& folder) override;
    QList<FileEntry> fileEntries(const QString& folder, ReadOnlyDetail detail,
                                 const std::function<void()>& betweenParts) override;
    using FileSystem::fileEntries;
    std::unique_ptr<FolderListing> folderListing(const QString& folder) override;
    qint64 fileLength(const QString& file) override;
    qint64 fileTime(const QString& file) override;
    using FileSystem::copyFile;
    void copyFile(const QString& source, const QString& target,
                  const std::function<void()>& betweenSlices) override;
    std::unique_ptr<FolderCopies> folderCopies(const QString& sourceFolder,
                                               const QString& targetFolder) override;
    void createFolder(const QString& folder, const QString& modelFolder) override;
    bool removeEmptyFolder(const QString& folder) override;
    void confineWritesTo(const QString& root) override;
    QString probe(const QString& path, ProbeMask mask) override;
    TargetFolderTraits targetFolderTraits(const QString& targetFolder) override;
    using FileSystem::prepareTargetFolder;
    TargetFolderTraits prepareTargetFolder(const QString& targetFolder, const QString& sourceFolder,
                                           const std::function<void()>& betweenParts) override;
    void flushWrites(const std::function<void()>& whileWaiting) override;
    DriveSpace driveSpace(const QString& path) override;
    bool isSameOrInside(const QString& inner, const QString& outer) override;

    // The native path of a drive-letter path (for Qt's own dialogs); empty when it cannot be mapped.
    QString nativePathForDialog(const QString& path);

    // How file copies are made (tests reach the rarer paths through it).
    CopySeams& copySeams();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace host
