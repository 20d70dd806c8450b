#include "host/testing/ScriptedFileSystem.h"

namespace host {

void ScriptedFileSystem::failIfListed(const QHash<QString, int>& list, const QString& path) const {
    const auto found = list.constFind(path);
    if (found != list.constEnd())
        throw HostError(found.value(), path);
}

void ScriptedFileSystem::failFolderReadIfScripted(const QString& folder) const {
    failIfListed(failingFolders, folder);
    if (beforeFolderRead)
        beforeFolderRead(folder);
}

QString ScriptedFileSystem::folderText(const QString& folder, FolderMatch match) {
    failFolderReadIfScripted(folder);
    return real_.folderText(folder, match);
}

QStringList ScriptedFileSystem::subfolderNames(const QString& folder) {
    failFolderReadIfScripted(folder);
    failIfListed(unlistableFolders, folder);
    return real_.subfolderNames(folder);
}

QList<FileEntry> ScriptedFileSystem::fileEntries(const QString& folder, ReadOnlyDetail detail,
                                                 const std::function<void()>& betweenParts) {
    failFolderReadIfScripted(folder);
    failIfListed(unlistableFolders, folder);
    return real_.fileEntries(folder, detail, betweenParts);
}

void ScriptedFileSystem::copyFile(const QString& source, const QString& target,
                                  const std::function<void()>& betweenSlices) {
    if (beforeCopy)
        beforeCopy(source, target);
    failIfListed(failingCopyTargets, target);
    real_.copyFile(source, target, betweenSlices);
    ++copies;
    if (afterCopy)
        afterCopy(source, target);
}

void ScriptedFileSystem::createFolder(const QString& folder, const QString& modelFolder) {
    failIfListed(failingCreations, folder);
    real_.createFolder(folder, modelFolder);
}

TargetFolderTraits ScriptedFileSystem::prepareTargetFolder(const QString& targetFolder,
                                                           const QString& sourceFolder,
                                                           const std::function<void()>& betweenParts) {
    const TargetFolderTraits real = real_.prepareTargetFolder(targetFolder, sourceFolder, betweenParts);
    return claimedTraits ? *claimedTraits : real;
}

void ScriptedFileSystem::flushWrites(const std::function<void()>& whileWaiting) {
    ++flushes;
    real_.flushWrites(whileWaiting);
    if (failingFlush != 0)
        throw HostError(failingFlush, QString());
}

DriveSpace ScriptedFileSystem::driveSpace(const QString& path) {
    if (!path.isEmpty() && failingSpaceDrives.contains(path.at(0).toLower()))
        throw HostError(errors::DriveNotReady, path);
    if (fixedSpace)
        return *fixedSpace;
    return real_.driveSpace(path);
}

} // namespace host
