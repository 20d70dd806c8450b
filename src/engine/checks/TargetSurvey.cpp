#include "engine/checks/TargetSurvey.h"

#include "engine/checks/TargetPaths.h"
#include "host/TargetNames.h"

#include <QHash>
#include <QLocale>

namespace engine {

void TargetProblems::add(const host::HostError& problem, QList<int> folders) {
    found.append({problem.number(), problem.path(), problem.detail(), std::move(folders)});
}

std::optional<host::HostError> TargetProblems::first() const {
    if (found.isEmpty())
        return std::nullopt;
    return host::HostError(found.first().errorNumber, found.first().path, found.first().detail);
}

namespace {

// One target folder of the paste, with what will be written into it.
struct PlannedFolder {
    QString source;              // the source folder, ending in a backslash
    QString target;              // the target folder as the copy names it
    int index = -1;              // its place in the tree's folder list; -1 outside a tree
    QStringList subfolders;      // names of the folders the copy makes in it
    QList<int> subfolderIndexes; // and their places in the list
    bool filesToo = true;        // whether its files are copied (not marked)
    QStringList checkedOnly;     // where only the checked files of the list are copied: their names
    bool onlyChecked = false;
    host::TargetFolderTraits traits;
};

QString folderForm(const QString& folder) {
    return folder.size() > 3 && folder.endsWith(QLatin1Char('\\')) ? folder.chopped(1) : folder;
}

QString lastName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
}

// The folder of the tree's list at index, as the folders a problem lies in; none outside a tree.
QList<int> entryOf(int index) {
    return index < 0 ? QList<int>() : QList<int>{index};
}

QString twinsText(bool firstIsFolder, bool secondIsFolder) {
    if (firstIsFolder && secondIsFolder)
        return QStringLiteral("deze twee mappen worden één");
    if (!firstIsFolder && !secondIsFolder)
        return QStringLiteral("deze twee bestanden worden één");
    return QStringLiteral("deze map en dit bestand worden één");
}

class Survey {
public:
    Survey(host::FileSystem& fileSystem, const CopyRequest& request)
        : fileSystem_(fileSystem)
        , request_(request) {}

    void look(PlannedFolder& folder, TargetProblems& problems) {
        const host::TargetFolderTraits& traits = folder.traits;
        QStringList files;
        if (folder.onlyChecked)
            files = folder.checkedOnly;
        else if (folder.filesToo)
            for (const host::FileEntry& entry :
                 fileSystem_.fileEntries(folder.source, host::ReadOnlyDetail::NotNeeded))
                files.append(entry.name);
        // A problem of a file lies in this folder: marked, the file is left out. A folder's own name
        // lies in that folder's entry: a marked folder is still made, so only another name mends it.
        const QList<int> here = entryOf(folder.index);
        if (!files.isEmpty() && !traits.keepsTimes && request_.rule == PasteRule::OnlyWhereNeeded)
            problems.add(host::HostError(host::errors::TimeNotKept, folderForm(folder.target)), here);
        const QString T = withBackslash(folder.target);
        struct Named {
            QString name;
            bool isFolder;
            int index;
        };
        QHash<QString, Named> byFoldedName;
        const auto lookAtName = [&](const QString& name, bool isFolder, int index) {
            const QString why = host::whyTargetCannotHold(name, traits);
            if (!why.isEmpty())
                problems.add(host::HostError(host::errors::NameNotAllowed, T + name, why),
                             isFolder ? entryOf(index) : here);
            if (!traits.foldsNames)
                return;
            const QString folded = host::foldedName(name);
            const auto twin = byFoldedName.constFind(folded);
            if (twin == byFoldedName.constEnd()) {
                byFoldedName.insert(folded, {name, isFolder, index});
                return;
            }
            QList<int> where = here;
            if (twin->isFolder && isFolder)
                where = entryOf(twin->index) + entryOf(index);
            problems.add(host::HostError(host::errors::NamesFoldTogether,
                                         T + twin->name + QStringLiteral(" en ") + T + name,
                                         twinsText(twin->isFolder, isFolder)),
                         where);
        };
        for (qsizetype k = 0; k < folder.subfolders.size(); ++k)
            lookAtName(folder.subfolders[k], true,
                       k < folder.subfolderIndexes.size() ? folder.subfolderIndexes[k] : -1);
        for (const QString& name : files) {
            lookAtName(name, false, -1);
            // Named as the file the copy would make, as every other problem is.
            if (traits.largestFile > 0 && fileSystem_.fileLength(folder.source + name) > traits.largestFile)
                problems.add(host::HostError(host::errors::FileTooLarge, T + name,
                                             QStringLiteral("het doelstation houdt ten hoogste ") +
                                                 QLocale::system().toString(traits.largestFile) +
                                                 QStringLiteral(" bytes per bestand")),
                             here);
        }
    }

private:
    host::FileSystem& fileSystem_;
    const CopyRequest& request_;
};

// The folders of a tree copy, each with the names of the folders made in it.
QList<PlannedFolder> plannedTree(const CopyRequest& request) {
    const QStringList& folders = request.folders;
    const QString targetRootWithBackslash = withBackslash(request.target);
    QList<PlannedFolder> planned;
    planned.reserve(folders.size());
    QHash<QString, qsizetype> indexOf;
    indexOf.reserve(folders.size());
    for (qsizetype i = 0; i < folders.size(); ++i) {
        PlannedFolder folder;
        folder.index = static_cast<int>(i);
        folder.source = withBackslash(i == 0 ? request.source : folders[i]);
        folder.target = i == 0 ? request.target
                               : mappedTargetPath(targetRootWithBackslash,
                                                  QStringView(folders[i]).mid(request.source.size()));
        indexOf.insert(folders[i], i);
        if (i > 0) {
            const auto parent = indexOf.constFind(folders[i].left(folders[i].lastIndexOf(QLatin1Char('\\'))));
            if (parent != indexOf.constEnd()) {
                planned[*parent].subfolders.append(lastName(folders[i]));
                planned[*parent].subfolderIndexes.append(static_cast<int>(i));
            }
        }
        planned.append(std::move(folder));
    }
    return planned;
}

} // namespace

TargetProblems surveyTargets(host::FileSystem& fileSystem, const CopyRequest& request,
                             CopyProgress& progress) {
    QList<PlannedFolder> planned;
    if (request.command == CopyCommand::FolderTree) {
        planned = plannedTree(request);
    } else {
        PlannedFolder folder;
        folder.source = withBackslash(request.source);
        folder.target = request.target;
        if (request.command == CopyCommand::CheckedFiles) {
            folder.onlyChecked = true;
            for (const ListedFile& file : request.files)
                if (file.checked)
                    folder.checkedOnly.append(file.name);
        }
        planned.append(std::move(folder));
    }
    bool anyRefuses = false;
    for (PlannedFolder& folder : planned) {
        folder.traits = fileSystem.targetFolderTraits(folder.target);
        anyRefuses = anyRefuses || folder.traits.refusesSome() ||
                     (!folder.traits.keepsTimes && request.rule == PasteRule::OnlyWhereNeeded);
    }
    TargetProblems problems;
    if (!anyRefuses)
        return problems;
    // The marks as they stand now: the user marks what was found, and starts again.
    if (request.command == CopyCommand::FolderTree)
        for (qsizetype i = 0; i < planned.size(); ++i)
            planned[i].filesToo = !progress.folderExcluded(static_cast<int>(i));
    Survey survey(fileSystem, request);
    for (PlannedFolder& folder : planned) {
        survey.look(folder, problems);
        progress.betweenFiles();
        if (progress.stopRequested()) {
            problems.stopped = true;
            break;
        }
    }
    return problems;
}

} // namespace engine
