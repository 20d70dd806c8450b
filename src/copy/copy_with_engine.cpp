#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "main/frmDravelin.h"

#include <QItemSelectionModel>

#include <utility>

void frmDravelin::CopyMapSub() {
    copyWithEngine(engine::CopyCommand::FolderFiles, engine::PasteRule::ReplaceAll);
}

void frmDravelin::CopyMapIndienNodigSub() {
    copyWithEngine(engine::CopyCommand::FolderFiles, engine::PasteRule::OnlyWhereNeeded);
}

void frmDravelin::CopySelectedFilesSub() {
    copyWithEngine(engine::CopyCommand::CheckedFiles, engine::PasteRule::ReplaceAll);
}

void frmDravelin::CopySelectedFilesIndienNodigSub() {
    copyWithEngine(engine::CopyCommand::CheckedFiles, engine::PasteRule::OnlyWhereNeeded);
}

void frmDravelin::CopyMapsAndSubMapsSub() {
    copyWithEngine(engine::CopyCommand::FolderTree, engine::PasteRule::ReplaceAll);
}

void frmDravelin::CopyMapAndSubmapsIndienNodigSub() {
    copyWithEngine(engine::CopyCommand::FolderTree, engine::PasteRule::OnlyWhereNeeded);
}

// The copy as the engine makes it on a job's thread, from the chosen folders, the upper list's check
// marks and the folders of the exclusion list; the panel shows it as it goes. Marks made in the
// exclusion list meanwhile go to the job at once. An error ends it with its number in ErrorCode; the
// count runs on in FilesCopied.
void frmDravelin::copyWithEngine(engine::CopyCommand command, engine::PasteRule rule) {
    engine::CopyRequest request;
    request.source = BronDirectorie;
    request.target = DoelDirectorie;
    request.command = command;
    request.rule = rule;
    request.filesCopiedBefore = FilesCopied;
    if (command == engine::CopyCommand::CheckedFiles) {
        const int rows = lvwFilesUp->rowCount();
        request.files.reserve(rows);
        for (int row = 0; row < rows; ++row)
            request.files.append({lvwFilesUp->fileRow(row).name, lvwFilesUp->isChecked(row)});
    }
    QList<bool> marks;
    if (command == engine::CopyCommand::FolderTree) {
        request.folders = lstFindAllMaps->texts();
        marks.reserve(request.folders.size());
        for (int row = 0; row < lstFindAllMaps->count(); ++row)
            marks.append(lstFindAllMaps->isSelected(row));
    }
    const std::unique_ptr<engine::CopyJob> job = newJob();
    const QMetaObject::Connection followMarks =
        connect(lstFindAllMaps->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                [&job](const QItemSelection& selected, const QItemSelection& deselected) {
                    for (const auto& [ranges, excluded] : {std::pair{&selected, true}, {&deselected, false}})
                        for (const QItemSelectionRange& range : *ranges)
                            for (int row = range.top(); row <= range.bottom(); ++row)
                                job->setFolderExcluded(row, excluded);
                });
    job->startCopy(request, marks);
    waitForJob(*job);
    disconnect(followMarks);
    const engine::CopyResult result = job->result();
    FilesCopied = result.filesCopied;
    if (result.errorNumber != 0) {
        ErrorCode = result.errorNumber;
        ErrorPath = result.errorPath;
        ErrorDetail = result.errorDetail;
        MoreErrors = result.moreErrors;
        targetProblems_ = result.problems;
    }
}
