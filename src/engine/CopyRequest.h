#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace engine {

// What a paste copies: the entries of the menu "Kopiëer".
enum class CopyCommand {
    FolderFiles = 1,  // the source folder's own files
    FolderTree = 2,   // the source folder with all its subfolders
    CheckedFiles = 3, // the files checked in the upper list
};

// How it pastes: the entries of the menu "Plakken".
enum class PasteRule {
    ReplaceAll = 1,      // every file; a file of the same name in the target is replaced
    OnlyWhereNeeded = 2, // only where the target lacks the file or its time differs
};

// A file of the upper list: its name in the source folder and its check mark.
struct ListedFile {
    QString name;
    bool checked = false;
};

// One paste, as plain values: the engine reads nothing of the window.
struct CopyRequest {
    QString source; // the source folder, as chosen
    QString target; // the target folder
    CopyCommand command = CopyCommand::FolderFiles;
    PasteRule rule = PasteRule::ReplaceAll;
    // CheckedFiles: every file of the upper list, in its order, with its mark.
    QList<ListedFile> files;
    // FolderTree: the folders of the tree as the scan listed them, the source folder first and every
    // folder after its parent (scanTree).
    QStringList folders;
    // Files this run copied before: the count runs on.
    qint32 filesCopiedBefore = 0;
};

// One thing the targets of a paste cannot hold, found before anything is written.
struct TargetProblem {
    qint32 errorNumber = 0;
    QString path;   // the file or folder it concerns
    QString detail; // what exactly is wrong there
    // The folders of a tree copy it lies in, by their index in CopyRequest::folders: the folder of a
    // file, which marked leaves the file out, or the folders whose own names are wrong.
    QList<int> folders;
};

// How a paste ended.
struct CopyResult {
    qint32 errorNumber = 0;        // the number of the error that ended it; 0 = none
    QString errorPath;             // the file or folder that error concerns, where it names one
    QString errorDetail;           // what exactly is wrong there, where the number alone does not say it
    qint32 moreErrors = 0;         // how many more the target would refuse, found before anything was written
    QList<TargetProblem> problems; // all that the target would refuse, the one that ended it first
    qint32 filesCopied = 0;        // files copied in the run so far, those before included
};

} // namespace engine
