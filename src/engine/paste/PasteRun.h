#pragma once

#include "engine/CopyProgress.h"
#include "engine/CopyRequest.h"
#include "engine/pool/CopyPool.h"
#include "host/Clock.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace engine {

class AheadBudget;
class CopiesAhead;

// One paste in progress: its routines share the file system, the count of copied files and whoever
// shows them. The folder and checked-files routines raise what ends them; the tree copy takes the
// error of a folder into result and ends its walk on it.
class PasteRun {
public:
    // With a pool, the files of a folder are copied several at once, and still named in list order.
    PasteRun(host::FileSystem& fileSystem, host::Clock& clock, CopyProgress& progress, qint32& filesCopied,
             CopyPool* pool = nullptr);

    // Every file of the source folder, hidden ones included, never its subfolders.
    void copyFolder(const QString& source, const QString& target, PasteRule rule);
    // The files of the source folder that were listed as names.
    void copyListedFolder(const QString& source, const QString& target, const QStringList& names,
                          PasteRule rule);
    // The checked files of the list. Replacing, an unchecked file still moves the bar; only where
    // needed, it does not.
    void copyCheckedFiles(const QString& source, const QString& target, const QList<ListedFile>& files,
                          PasteRule rule);
    // Every folder of the list made in the target and, unless marked, filled with its own files.
    void copyTree(const CopyRequest& request, CopyResult& result);
    // The file copy step.
    void copyFile(const QString& sourceFile, const QString& targetFile, const QString& S, const QString& T);

private:
    class FoldersAhead;

    // The target folder T readied for the copies of the names from S, checked against them, and the
    // copies begun; nullptr where there are no names. Raises what the target refuses.
    // folderIndex: the folder's place in a tree's walk.
    std::unique_ptr<CopiesAhead> beginCopies(const QString& S, const QString& T, const QStringList& names,
                                             PasteRule rule, AheadBudget* budget, int folderIndex);
    // As copyListedFolder, with the copies begun already where begun holds them (a folder of a tree
    // opened ahead). afterEachFile runs after each file, given the folder's copies.
    void copyBegunFolder(const QString& source, const QString& target, const QStringList& names,
                         PasteRule rule, std::unique_ptr<CopiesAhead> begun, AheadBudget* budget,
                         int folderIndex, const std::function<void(const CopiesAhead&)>& afterEachFile);
    // The next copy of ahead, where it needs one, named, counted and shown, then let go.
    void nameNext(CopiesAhead& ahead, const QString& S, const QString& T, const QString& name);
    // Gives a copy made ahead its name, and counts and shows it as the file copy step does.
    void publish(host::PreparedCopy& copy, const QString& S, const QString& T);
    void counted(const QString& S, const QString& T);
    // Gives whether the folder was made here.
    bool makeSureFolderExists(const QString& folder, const QString& sourceFolder);
    bool waitUntilFolderShows(const QString& folder);
    bool folderShows(const QString& folder);

    host::FileSystem& fileSystem_;
    host::Clock& clock_;
    CopyProgress& progress_;
    qint32& filesCopied_;
    CopyPool* const pool_;
};

} // namespace engine
