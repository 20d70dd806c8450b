/*
 * Copies the files of one folder into its target, from a full listing, a given list of names or
 * the checked entries of a list. CopiesAhead makes the copies, with a pool possibly before their
 * turn, while the loops here name them one by one, so files appear in the target in list order. It
 * keeps its own place in the names it was built with, so it must be asked once for each of them,
 * in that order. Leaving a loop early destroys it, which drops the copies not yet named.
 */
#include "engine/checks/TargetChecks.h"
#include "engine/checks/TargetPaths.h"
#include "engine/paste/PasteRun.h"
#include "engine/pool/CopiesAhead.h"
#include "engine/pool/ListingsAhead.h"
#include "host/HostError.h"

#include <QStringList>

#include <cerrno>
#include <new>
#include <optional>

namespace engine {

namespace {

// The next copy; a lack of memory in it, on whichever thread it was met, is an error of that file.
std::unique_ptr<host::PreparedCopy> nextCopy(CopiesAhead& ahead, const QString& S, const QString& name) {
    try {
        return ahead.next();
    } catch (const std::bad_alloc&) {
        throw host::HostError(host::errorNumberForErrno(ENOMEM), S + name);
    }
}

} // namespace

// No copy comes back for a file that needs none: nothing is named, counted or shown for it. The
// name passed in serves only the error text; which file comes next is decided by ahead.
void PasteRun::nameNext(CopiesAhead& ahead, const QString& S, const QString& T, const QString& name) {
    if (std::unique_ptr<host::PreparedCopy> copy = nextCopy(ahead, S, name)) {
        publish(*copy, S, T);
        ahead.release(std::move(copy));
    }
}

void PasteRun::copyFolder(const QString& source, const QString& target, PasteRule rule) {
    copyListedFolder(source, target,
                     namesOf(fileSystem_.fileEntries(source, host::ReadOnlyDetail::NotNeeded,
                                                     [this] { progress_.betweenFiles(); })),
                     rule);
}

void PasteRun::copyListedFolder(const QString& source, const QString& target, const QStringList& names,
                                PasteRule rule) {
    // With no copies begun and no budget, copyBegunFolder begins them itself; the empty function
    // means no other folders are topped up between files.
    copyBegunFolder(source, target, names, rule, nullptr, nullptr, 0, {});
}

std::unique_ptr<CopiesAhead> PasteRun::beginCopies(const QString& S, const QString& T,
                                                   const QStringList& names, PasteRule rule,
                                                   AheadBudget* budget, int folderIndex) {
    // Done before the test for names, so a folder without files is still readied.
    const host::TargetFolderTraits traits = prepareTargetFolder(fileSystem_, S, T, names, rule, progress_);
    if (names.isEmpty())
        return nullptr;
    return std::make_unique<CopiesAhead>(fileSystem_.folderCopies(S, T), pool_, names,
                                         rule == PasteRule::OnlyWhereNeeded, traits.timeTick,
                                         traits.copiesAtOnce, progress_, budget, folderIndex);
}

void PasteRun::copyBegunFolder(const QString& source, const QString& target, const QStringList& names,
                               PasteRule rule, std::unique_ptr<CopiesAhead> begun, AheadBudget* budget,
                               int folderIndex,
                               const std::function<void(const CopiesAhead&)>& afterEachFile) {
    const QString S = withBackslash(source);
    const QString T = withBackslash(target);
    if (rule == PasteRule::ReplaceAll) {
        progress_.showFolders(S, T);
        progress_.showFilesCopied(filesCopied_);
    } else {
        progress_.showFilesCopied(filesCopied_);
        progress_.showFolders(S, T);
    }
    // Also empty for a folder of a tree that was opened ahead but whose copies were let go before
    // its turn.
    if (!begun)
        begun = beginCopies(S, T, names, rule, budget, folderIndex);
    const int n = static_cast<int>(names.size());
    if (n == 0 || !begun)
        return;
    for (int k = 1; k <= n; ++k) {
        nameNext(*begun, S, T, names[k - 1]);
        progress_.showFileProgress(k, n);
        progress_.betweenFiles();
        // Tested only here, so a press of Stop lets the current file finish.
        if (progress_.stopRequested())
            break;
        // A drive that takes only so many requests at once has them all for this folder's copies.
        if (afterEachFile && !begun->boundByDrive())
            afterEachFile(*begun);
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
    // Stays empty where nothing is checked. The loop reaches into it only for a checked file, and
    // then it has been filled.
    std::optional<CopiesAhead> ahead;
    if (!checkedNames.isEmpty())
        ahead.emplace(fileSystem_.folderCopies(S, T), pool_, checkedNames, rule == PasteRule::OnlyWhereNeeded,
                      traits.timeTick, traits.copiesAtOnce, progress_);
    // Counts unchecked files too. With the first and third of three files checked, replacing shows
    // 1, 2 and 3 of 3, only where needed 1 and 3 of 3.
    const int n = static_cast<int>(files.size());
    for (int k = 1; k <= n; ++k) {
        const ListedFile& file = files[k - 1];
        if (rule == PasteRule::ReplaceAll) {
            if (file.checked) {
                nameNext(*ahead, S, T, file.name);
                progress_.betweenFiles();
                // Stop leaves before the bar moves for the file just copied; the other branch
                // moves it first.
                if (progress_.stopRequested())
                    break;
            }
            progress_.showFileProgress(k, n);
        } else if (file.checked) {
            nameNext(*ahead, S, T, file.name);
            progress_.showFileProgress(k, n);
            progress_.betweenFiles();
            if (progress_.stopRequested())
                break;
        }
    }
}

} // namespace engine
