#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "copy/PanelProgress.h"
#include "main/frmDravelin.h"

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

// The copy as the engine makes it, from the chosen folders, the upper list's check marks and the
// folders of the exclusion list; the panel shows it as it goes. An error ends it with its number in
// ErrorCode; the count runs on in FilesCopied.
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
    } else if (command == engine::CopyCommand::FolderTree) {
        request.folders = lstFindAllMaps->texts();
    }
    PanelProgress progress(*this, toolkit_, panelPace_);
    const engine::CopyResult result = copyEngine_.run(request, progress);
    FilesCopied = result.filesCopied;
    if (result.errorNumber != 0) {
        ErrorCode = result.errorNumber;
        ErrorPath = result.errorPath;
    }
}
