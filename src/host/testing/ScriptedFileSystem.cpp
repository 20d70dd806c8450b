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
    return claimedTraitsOf(targetFolder).value_or(real);
}

TargetFolderTraits ScriptedFileSystem::targetFolderTraits(const QString& targetFolder) {
    const TargetFolderTraits real = real_.targetFolderTraits(targetFolder);
    return claimedTraitsOf(targetFolder).value_or(real);
}

std::optional<TargetFolderTraits> ScriptedFileSystem::claimedTraitsOf(const QString& targetFolderText) const {
    // A folder path may come with a backslash at its end, as the copy writes it.
    const QString targetFolder = targetFolderText.size() > 3 && targetFolderText.endsWith(QLatin1Char('\\'))
                                     ? targetFolderText.chopped(1)
                                     : targetFolderText;
    QString deepest;
    std::optional<TargetFolderTraits> claimed = claimedTraits;
    for (auto it = claimedTraitsBelow.constBegin(); it != claimedTraitsBelow.constEnd(); ++it) {
        const QString& top = it.key();
        const bool below =
            targetFolder == top ||
            (targetFolder.startsWith(top) &&
             (top.endsWith(QLatin1Char('\\')) || targetFolder.at(top.size()) == QLatin1Char('\\')));
        if (below && top.size() >= deepest.size()) {
            deepest = top;
            claimed = it.value();
        }
    }
    return claimed;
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
