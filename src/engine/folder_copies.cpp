#include "engine/PasteRun.h"
#include "engine/TargetChecks.h"
#include "engine/TargetPaths.h"

#include <QStringList>

#include <optional>

namespace engine {

namespace {

QStringList fileNames(host::FileSystem& fileSystem, const QString& folder, CopyProgress& progress) {
    const QList<host::FileEntry> entries = fileSystem.fileEntries(folder, host::ReadOnlyDetail::NotNeeded,
                                                                  [&progress] { progress.betweenFiles(); });
    QStringList names;
    names.reserve(entries.size());
    for (const host::FileEntry& entry : entries)
        names.append(entry.name);
    return names;
}

} // namespace

// Only where needed: the target lacks a file of that name, hidden or not, or its time falls in another
// tick than the source's. Newer and older targets are both replaced; sizes do not count.
bool PasteRun::copyIsNeeded(const QString& sourceFile, const QString& targetFile, int timeTick) {
    // One look at the target gives both whether it is there and its time.
    const std::optional<qint64> targetTime = fileSystem_.existingFileTime(targetFile);
    return !targetTime || !host::sameTick(fileSystem_.fileTime(sourceFile), *targetTime, timeTick);
}

void PasteRun::copyFolder(const QString& source, const QString& target, PasteRule rule) {
    const QString S = withBackslash(source);
    const QString T = withBackslash(target);
    const QStringList names = fileNames(fileSystem_, source, progress_);
    if (rule == PasteRule::ReplaceAll) {
        progress_.showFolders(S, T);
        progress_.showFilesCopied(filesCopied_);
    } else {
        progress_.showFilesCopied(filesCopied_);
        progress_.showFolders(S, T);
    }
    const host::TargetFolderTraits traits = prepareTargetFolder(fileSystem_, S, T, names, rule, progress_);
    const int n = static_cast<int>(names.size());
    for (int k = 1; k <= n; ++k) {
        const QString& N = names[k - 1];
        if (rule == PasteRule::ReplaceAll || copyIsNeeded(S + N, T + N, traits.timeTick))
            copyFile(S + N, T + N, S, T);
        progress_.showFileProgress(k, n);
        progress_.betweenFiles();
        // Tested only here, so a press of Stop lets the current file finish.
        if (progress_.stopRequested())
            break;
    }
}

void PasteRun::copyCheckedFiles(const QString& source, const QString& target, const QList<ListedFile>& files,
                                PasteRule rule) {
    const QString S = withBackslash(source);
    const QString T = withBackslash(target);
    progress_.showFolders(S, T);
    progress_.showFilesCopied(filesCopied_);
    QStringList checkedNames;
    for (const ListedFile& file : files)
        if (file.checked)
            checkedNames.append(file.name);
    const host::TargetFolderTraits traits =
        prepareTargetFolder(fileSystem_, S, T, checkedNames, rule, progress_);
    const int n = static_cast<int>(files.size());
    for (int k = 1; k <= n; ++k) {
        const ListedFile& file = files[k - 1];
        const QString& N = file.name;
        if (rule == PasteRule::ReplaceAll) {
            if (file.checked) {
                copyFile(S + N, T + N, S, T);
                progress_.betweenFiles();
                if (progress_.stopRequested())
                    break;
            }
            progress_.showFileProgress(k, n);
        } else if (file.checked) {
            if (copyIsNeeded(S + N, T + N, traits.timeTick))
                copyFile(S + N, T + N, S, T);
            progress_.showFileProgress(k, n);
            progress_.betweenFiles();
            if (progress_.stopRequested())
                break;
        }
    }
}

} // namespace engine
