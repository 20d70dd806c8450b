/*
 * Readies one target folder through the file system, then raises a host error at the first thing
 * it cannot keep or hold: times, then single names in list order, then pairs that fold together.
 */
#include "engine/checks/TargetChecks.h"

#include "host/HostError.h"
#include "host/TargetNames.h"

#include <QHash>

namespace engine {

namespace {

// Two names that a target folding names would take for one: both are named.
void refuseFoldedTwins(const QString& T, const QStringList& names) {
    // Names alone are compared, since all lie in T; T goes in front only for the error's text.
    QHash<QString, qsizetype> byFoldedName;
    byFoldedName.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QString folded = host::foldedName(names[i]);
        const auto twin = byFoldedName.constFind(folded);
        if (twin != byFoldedName.constEnd())
            throw host::HostError(host::errors::NamesFoldTogether,
                                  T + names[*twin] + QStringLiteral(" en ") + T + names[i],
                                  QStringLiteral("deze twee bestanden worden één"));
        byFoldedName.insert(folded, i);
    }
}

} // namespace

host::TargetFolderTraits prepareTargetFolder(host::FileSystem& fileSystem, const QString& S, const QString& T,
                                             const QStringList& names, PasteRule rule,
                                             CopyProgress& progress) {
    const host::TargetFolderTraits traits =
        fileSystem.prepareTargetFolder(T, S, [&progress] { progress.betweenFiles(); });
    if (names.isEmpty())
        return traits;
    if (!traits.keepsTimes && rule == PasteRule::OnlyWhereNeeded)
        throw host::HostError(host::errors::TimeNotKept, T.size() > 3 ? T.chopped(1) : T);
    // An empty reason means the target can hold the name; any other text goes along as the error's
    // detail.
    for (const QString& name : names) {
        const QString why = host::whyTargetCannotHold(name, traits);
        if (!why.isEmpty())
            throw host::HostError(host::errors::NameNotAllowed, T + name, why);
    }
    if (traits.foldsNames)
        refuseFoldedTwins(T, names);
    return traits;
}

} // namespace engine
