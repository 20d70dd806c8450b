/*
 * Checks the files of one folder, or the folders of a tree, against the target's traits and raises
 * a host error at the first problem; both look for names Windows cannot hold before handing full
 * paths to refuseFoldedTwins.
 */
#include "engine/TargetChecks.h"

#include "host/HostError.h"
#include "host/TargetNames.h"

#include <QHash>

namespace engine {

void refuseFoldedTwins(const QStringList& paths) {
    QHash<QString, qsizetype> byFoldedPath;
    byFoldedPath.reserve(paths.size());
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString folded = host::foldedName(paths[i]);
        const auto twin = byFoldedPath.constFind(folded);
        // Where paths 0 and 2 fold alike, the pass stops at i = 2 and names both; a path listed
        // twice is refused as well.
        if (twin != byFoldedPath.constEnd())
            throw host::HostError(host::errors::NamesFoldTogether,
                                  paths[*twin] + QStringLiteral(" en ") + paths[i]);
        byFoldedPath.insert(folded, i);
    }
}

host::TargetFolderTraits prepareTargetFolder(host::FileSystem& fileSystem, const QString& S, const QString& T,
                                             const QStringList& names, CopyProgress& progress) {
    const host::TargetFolderTraits traits =
        fileSystem.prepareTargetFolder(T, S, [&progress] { progress.betweenFiles(); });
    // Without files the folder is still readied, but nothing is refused, not even missing times.
    if (names.isEmpty())
        return traits;
    if (!traits.keepsTimes)
        throw host::HostError(host::errors::TimeNotKept, T);
    if (traits.windowsNames)
        for (const QString& name : names)
            if (!host::windowsCanHold(name))
                throw host::HostError(host::errors::NameNotAllowed, T + name);
    if (traits.foldsNames) {
        QStringList paths;
        paths.reserve(names.size());
        for (const QString& name : names)
            paths.append(T + name);
        refuseFoldedTwins(paths);
    }
    return traits;
}

void refuseFolderNames(const host::TargetFolderTraits& traits, const QStringList& targetFolders) {
    // Only the last part is judged: D:\a\b gives b, and a path without a backslash is taken whole,
    // as lastIndexOf then gives -1.
    if (traits.windowsNames)
        for (const QString& folder : targetFolders)
            if (!host::windowsCanHold(QStringView(folder).mid(folder.lastIndexOf(QLatin1Char('\\')) + 1)))
                throw host::HostError(host::errors::NameNotAllowed, folder);
    // Whole paths are compared, so equal names under different parents do not clash.
    if (traits.foldsNames)
        refuseFoldedTwins(targetFolders);
}

} // namespace engine
