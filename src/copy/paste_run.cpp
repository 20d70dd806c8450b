#include "controls/PaintThrottle.h"
#include "controls/ShownNames.h"
#include "engine/ErrorCapture.h"
#include "host/PathTexts.h"
#include "main/frmDravelin.h"
#include "main/modDravelin.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// While a copy runs the panel changes after every file; drawing it at most this often keeps a tree
// of small files from spending its time on repaints.
constexpr int runningPaintIntervalMs = 100;

} // namespace

// The paste command: checks the request, then runs the paste panel until End is pressed.
void frmDravelin::mnuPlakIndexItem_Click(int Index) {
    PlakMode = Index;
    if (!CopyMode[1] && !CopyMode[2] && !CopyMode[3]) {
        refusePaste(QStringLiteral("Er is niets geselecteerd om te kopiëren!"));
        return;
    }
    if (DoelDirectorie != BronDirectorie && !DoelDirectorie.isEmpty()) {
        // A tree copied into itself would copy its own copies.
        if (CopyMode[2] && targetInsideSource()) {
            refusePaste(QStringLiteral("Doel directorie bevindt zich in bron directorie."));
            return;
        }
        runPastePanel();
        return;
    }
    if (DoelDirectorie == BronDirectorie)
        refusePaste(QStringLiteral("Bron en doel zijn het zelfde."));
    else
        refusePaste(QStringLiteral("Geen doeldirectorie aanwezig."));
}

void frmDravelin::cmdPlakStart_Click() {
    StartPressed = true;
}

// The file being copied finishes and is counted; no later one is begun.
void frmDravelin::cmdPlakStop_Click() {
    StopPressed = true;
    if (runningJob_ != nullptr)
        runningJob_->requestStop();
}

void frmDravelin::cmdPlakEnd_Click() {
    EndPressed = true;
}

// The one message box of the program without a title.
void frmDravelin::refusePaste(const QString& reason) {
    toolkit_.messageBox(QStringLiteral("Kopie opdracht geweigerd!") + LineBreak.text() + reason,
                        host::MessageIcon::None, QString());
}

// By text, and by where both folders really lead, so that a target reached through a link or
// another drive letter is caught too.
bool frmDravelin::targetInsideSource() {
    if (host::isSameOrBelowByText(DoelDirectorie, BronDirectorie))
        return true;
    try {
        return fileSystem_.isSameOrInside(DoelDirectorie, BronDirectorie);
    } catch (const host::HostError&) {
        // One of the two cannot be reached now, so neither can lead into the other; the run reports
        // whatever then fails.
        return false;
    }
}

namespace {

// The number and text of the error, then the file or folder it concerns: in a tree of thousands of
// files the reason alone does not say where to look. Where the target refuses more of the copy, a line
// says how much more, and every further problem follows on a line of its own, so that all of it can be
// mended before the next paste.
QString failureHeading(qint32 errorNumber) {
    return QStringLiteral("Er is een fout opgetreden! Fout: ") + QString::number(errorNumber);
}

QString failureText(const DravelinPublicState& state, const QList<engine::TargetProblem>& problems,
                    const QString& lineBreak) {
    QString text = failureHeading(state.ErrorCode) + lineBreak +
                   QStringLiteral("Herstel de fout en begin opnieuw!") + lineBreak + QStringLiteral("FOUT:") +
                   lineBreak + host::errorText(state.ErrorCode, state.ErrorDetail);
    if (!state.ErrorPath.isEmpty())
        text += lineBreak + state.ErrorPath;
    if (state.MoreErrors > 0)
        text += lineBreak + QStringLiteral("en nog ") + QString::number(state.MoreErrors);
    for (qsizetype k = 1; k < problems.size(); ++k)
        text += lineBreak + targetProblemLine(problems[k]);
    return text;
}

// What a notification says of a failure: the first line of the status, and the file it concerns.
QString failureNotice(qint32 errorNumber, const QString& errorPath) {
    QString text = failureHeading(errorNumber);
    if (!errorPath.isEmpty())
        text += QLatin1Char('\n') + errorPath;
    return text;
}

const QString copyStopped = QStringLiteral("Het kopiëren is afgebroken!");
const QString copyDone = QStringLiteral("De kopieopdracht is uitgevoerd!");

} // namespace

// The status box reads line feed and carriage return each as a line end of its own; one line
// break of the program's messages is one line end there. A name shows as the lists show it: a
// backslash in it or a byte that is not UTF-8 has a stand-in that the font draws. The box grows to
// show the whole status from its first line; the whole status is its tooltip too.
void frmDravelin::showPasteStatus(const QString& text) {
    const QString lines = controls::shownName(QString(text).replace(LineBreak.text(), QStringLiteral("\n")));
    txtPlakStatus->setPlainText(lines);
    txtPlakStatus->setToolTip(lines);
    fitStatusBox();
}

void frmDravelin::showPasteFailure() {
    showPasteStatus(failureText(*this, targetProblems_, LineBreak.text()));
}

void frmDravelin::runPastePanel() {
    pastePanelOpen_ = true;
    FormEnabled = false;
    DisableEnableFormSub();
    fraPlak->setEnabled(true);
    fraPlak->setVisible(true);
    fraPlak->raise();
    pgbPlakDirs->setValue(0);
    pgbPlakFiles->setValue(0);
    txtBronPad->setText(BronDirectorie);
    txtDoelPad->setText(DoelDirectorie);
    for (QLabel* label : {lblBronMap, lblDoelMap, lblFilesCopied, lblBytesMax, lblBytesUsed, lblBytesFree})
        label->clear();
    StartPressed = false;
    StopPressed = false;
    EndPressed = false;
    FilesCopied = 0;
    targetProblems_.clear();
    for (std::size_t k = 1; k <= 3; ++k) {
        if (CopyMode[k]) {
            lblOpdracht[0]->setText(mnuCopyUpIndexItem[k]->text());
            break;
        }
    }
    lblOpdracht[1]->setText(mnuPlakIndexItem[static_cast<std::size_t>(PlakMode)]->text());

    if (CopyMode[2] && !scanSourceTree()) {
        // Nothing is copied from a tree that could not be listed whole; only End remains.
        while (!EndPressed)
            toolkit_.waitForEvents();
        closePastePanel();
        return;
    }

    // Ready
    showReadyStatus();
    cmdPlakStart->setEnabled(true);
    cmdPlakStop->setEnabled(false);
    cmdPlakEnd->setEnabled(true);
    cmdExcludeDirs->setEnabled(true);
    for (;;) {
        toolkit_.waitForEvents();
        // End before Start: pressed in the same moment, End wins and nothing is copied.
        if (EndPressed) {
            closePastePanel();
            return;
        }
        if (StartPressed)
            break;
    }

    // Running
    cmdPlakStart->setEnabled(false);
    cmdPlakStop->setEnabled(true);
    cmdPlakEnd->setEnabled(false);
    ErrorCode = 0;
    ErrorPath.clear();
    ErrorDetail.clear();
    MoreErrors = 0;
    targetProblems_.clear();
    showPasteStatus(QStringLiteral("Druk op Stop om te stoppen!"));
    copyBeginsOnDesktop();
    try {
        controls::PaintThrottle throttle(fraPlak, runningPaintIntervalMs);
        runCopyRoutine();
    } catch (...) {
        copyEndsOnDesktop({});
        throw;
    }
    QString closingText;
    if (StopPressed) {
        closingText = copyStopped;
        showPasteStatus(closingText);
    } else if (ErrorCode != 0) {
        closingText = failureNotice(ErrorCode, ErrorPath);
        showPasteFailure();
    } else {
        closingText = copyDone;
        showPasteStatus(closingText);
    }

    // Finished
    cmdPlakStart->setEnabled(false);
    cmdPlakStop->setEnabled(false);
    cmdPlakEnd->setEnabled(true);
    copyEndsOnDesktop(closingText);
    while (!EndPressed)
        toolkit_.waitForEvents();
    closePastePanel();
}

// The scan of the source tree, and the look at what the targets cannot hold, with every button of the
// panel disabled. Returns false when the tree could not be listed whole; the panel then shows the error.
bool frmDravelin::scanSourceTree() {
    for (QPushButton* button : {cmdPlakStart, cmdPlakStop, cmdPlakEnd, cmdExcludeDirs})
        button->setEnabled(false);
    showPasteStatus(QStringLiteral("Bezig met het zoeken van de mappen!"));
    toolkit_.pumpEvents();
    engine::CopyResult scan;
    keepAwakeForPaste();
    try {
        engine::captureError(scan, [] { modDravelin::FindAllMapsSub(); });
        if (scan.errorNumber == 0)
            lookForTargetProblems();
    } catch (...) {
        letSleepAfterPaste();
        throw;
    }
    letSleepAfterPaste();
    if (scan.errorNumber == 0)
        return true;
    ErrorCode = scan.errorNumber;
    ErrorPath = scan.errorPath;
    ErrorDetail = scan.errorDetail;
    MoreErrors = 0;
    showPasteFailure();
    cmdPlakEnd->setEnabled(true);
    return false;
}

void frmDravelin::runCopyRoutine() {
    const bool replace = PlakMode == 1;
    if (CopyMode[1])
        replace ? CopyMapSub() : CopyMapIndienNodigSub();
    else if (CopyMode[2])
        replace ? CopyMapsAndSubMapsSub() : CopyMapAndSubmapsIndienNodigSub();
    else if (CopyMode[3])
        replace ? CopySelectedFilesSub() : CopySelectedFilesIndienNodigSub();
}

// Gives the window back, whatever the refreshes afterwards meet.
void frmDravelin::closePastePanel() {
    lblBronMap->clear();
    lblDoelMap->clear();
    fraPlak->setEnabled(false);
    fraPlak->setVisible(false);
    fraMapsAndSubMaps->setVisible(false);
    FormEnabled = true;
    DisableEnableFormSub();
    // Drives mounted or unmounted during the run show now.
    pastePanelOpen_ = false;
    beepOnHostError([this] { followMountedDrives(); });
    // A drive that went away meanwhile must not keep the program from going on: a beep says that a
    // figure or the lower list could not be refreshed.
    beepOnHostError([this] { ShowDiskSpaceSub(); });
    // Read again: the target's files have just changed, and the list would show them as they were.
    filDown.refresh();
    beepOnHostError([this] { FillFilesDownSub(); });
}
