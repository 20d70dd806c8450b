#include "controls/ListBox.h"
#include "host/HostError.h"
#include "main/frmDravelin.h"

#include <QGroupBox>

QString targetProblemLine(const engine::TargetProblem& problem) {
    const QString what = host::errorText(problem.errorNumber, problem.detail);
    return problem.path.isEmpty() ? what : problem.path + QStringLiteral(" — ") + what;
}

// As soon as the tree is listed, before Start: what the targets cannot hold, every problem of it, so that
// the user can leave the folders that hold them out of the copy first. The folders show in the
// exclusion list, in another colour; only the user marks them. A look that cannot go on is one more
// line: Start then meets it as the run's error.
void frmDravelin::lookForTargetProblems() {
    targetProblems_.clear();
    engine::CopyRequest request;
    request.source = BronDirectorie;
    request.target = DoelDirectorie;
    request.command = engine::CopyCommand::FolderTree;
    request.rule = PlakMode == 1 ? engine::PasteRule::ReplaceAll : engine::PasteRule::OnlyWhereNeeded;
    request.folders = lstFindAllMaps->texts();
    const std::unique_ptr<engine::CopyJob> job = newJob();
    job->startLook(request);
    waitForJob(*job);
    const engine::CopyResult look = job->result();
    targetProblems_ = look.problems;
    if (look.errorNumber != 0)
        targetProblems_.append({look.errorNumber, look.errorPath, look.errorDetail, {}});
    QStringList folders;
    for (const engine::TargetProblem& problem : targetProblems_)
        for (const int index : problem.folders)
            if (index >= 0 && index < lstFindAllMaps->count())
                folders.append(lstFindAllMaps->text(index));
    lstFindAllMaps->setHighlighted(folders);
    if (folders.isEmpty())
        return;
    fraMapsAndSubMaps->setVisible(true);
    fraMapsAndSubMaps->raise();
    fitStatusBox();
}

// The first line as always; below it, one line each, what the targets cannot hold.
void frmDravelin::showReadyStatus() {
    QString text = QStringLiteral("Druk op start om te beginnen of op End om te annuleren!");
    for (const engine::TargetProblem& problem : targetProblems_)
        text += LineBreak.text() + targetProblemLine(problem);
    showPasteStatus(text);
}
