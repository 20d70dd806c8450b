#pragma once

#include "host/FileSystem.h"
#include "host/linux/FileCopy.h"

#include <QByteArray>
#include <QChar>
#include <QList>

#include <memory>

namespace host {

// A drive: its letter, the native folder it stands for, and the text the drive lists show.
struct Drive {
    QChar letter;          // lower case
    QByteArray nativeRoot; // absolute native path, no trailing slash except "/"
    QString entryText;     // "c: [/]"
};
using DriveTable = QList<Drive>;

// The machine's drives: c: is "/", d: onwards the mounted file systems a user would call drives.
DriveTable mountedDrives();
// The same from the text of /proc/self/mountinfo.
DriveTable drivesFromMountInfo(const QByteArray& mountInfo);
// A drive table of the given letters and native folders (tests, benchmarks).
DriveTable drivesAt(const QList<QPair<QChar, QString>>& lettersAndFolders);

// The file-system services on Linux.
class LinuxFileSystem : public FileSystem {
public:
    explicit LinuxFileSystem(DriveTable drives);
    ~LinuxFileSystem() override;

    QStringList driveEntries() const override;
    QString folderText(const QString& folder, FolderMatch match) override;
    QStringList subfolderNames(const QString& folder) override;
    QList<FileEntry> fileEntries(const QString& folder, ReadOnlyDetail detail,
                                 const std::function<void()>& betweenParts) override;
    using FileSystem::fileEntries;
    qint64 fileLength(const QString& file) override;
    qint64 fileTime(const QString& file) override;
    using FileSystem::copyFile;
    void copyFile(const QString& source, const QString& target,
                  const std::function<void()>& betweenSlices) override;
    void createFolder(const QString& folder, const QString& modelFolder) override;
    void confineWritesTo(const QString& root) override;
    QString probe(const QString& path, ProbeMask mask) override;
    std::optional<qint64> existingFileTime(const QString& path) override;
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
