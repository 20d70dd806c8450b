#include "controls/PaintThrottle.h"
#include "copy/CopyFrame.h"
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

void frmDravelin::cmdPlakStop_Click() {
    StopPressed = true;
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

// The errors that say what the copy refused to pass off as done: only the name of the file or folder
// they concern makes them something a user can act on.
bool namesItsPath(qint32 errorNumber) {
    return errorNumber == host::errors::NotARegularFile || errorNumber == host::errors::SourceChanged ||
           errorNumber == host::errors::LinkInTarget;
}

QString failureText(qint32 errorNumber, const QString& errorPath, const QString& lineBreak) {
    QString text = QStringLiteral("Er is een fout opgetreden! Fout: ") + QString::number(errorNumber) +
                   lineBreak + QStringLiteral("Herstel de fout en begin opnieuw!") + lineBreak +
                   QStringLiteral("FOUT:") + lineBreak + host::errorText(errorNumber);
    if (namesItsPath(errorNumber) && !errorPath.isEmpty())
        text += lineBreak + errorPath;
    return text;
}

// While it lives, the copy writes below root without following a link.
class WritesConfined {
public:
    WritesConfined(host::FileSystem& fileSystem, const QString& root)
        : fileSystem_(fileSystem) {
        fileSystem_.confineWritesTo(root);
    }
    ~WritesConfined() { fileSystem_.confineWritesTo(QString()); }
    WritesConfined(const WritesConfined&) = delete;
    WritesConfined& operator=(const WritesConfined&) = delete;

private:
    host::FileSystem& fileSystem_;
};

} // namespace

// The status box reads line feed and carriage return each as a line end of its own; one line
// break of the program's messages is one line end there.
void frmDravelin::showPasteStatus(const QString& text) {
    txtPlakStatus->setPlainText(QString(text).replace(LineBreak.text(), QStringLiteral("\n")));
}

void frmDravelin::runPastePanel() {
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
    showPasteStatus(QStringLiteral("Druk op start om te beginnen of op End om te annuleren!"));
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
    showPasteStatus(QStringLiteral("Druk op Stop om te stoppen!"));
    {
        controls::PaintThrottle throttle(fraPlak, runningPaintIntervalMs);
        const WritesConfined confined(fileSystem_, DoelDirectorie);
        runCopyRoutine();
    }
    if (StopPressed)
        showPasteStatus(QStringLiteral("Het kopiëren is afgebroken!"));
    else if (ErrorCode != 0)
        showPasteStatus(failureText(ErrorCode, ErrorPath, LineBreak.text()));
    else
        showPasteStatus(QStringLiteral("De kopieopdracht is uitgevoerd!"));

    // Finished
    cmdPlakStart->setEnabled(false);
    cmdPlakStop->setEnabled(false);
    cmdPlakEnd->setEnabled(true);
    while (!EndPressed)
        toolkit_.waitForEvents();
    closePastePanel();
}

// The scan of the source tree, with every button of the panel disabled. Returns false when the tree
// could not be listed whole; the panel then shows the error.
bool frmDravelin::scanSourceTree() {
    for (QPushButton* button : {cmdPlakStart, cmdPlakStop, cmdPlakEnd, cmdExcludeDirs})
        button->setEnabled(false);
    showPasteStatus(QStringLiteral("Bezig met het zoeken van de mappen!"));
    toolkit_.pumpEvents();
    qint32 scanError = 0;
    QString scanErrorPath;
    copying::captureErrorNumber(scanError, scanErrorPath, [] { modDravelin::FindAllMapsSub(); });
    if (scanError == 0)
        return true;
    ErrorCode = scanError;
    ErrorPath = scanErrorPath;
    showPasteStatus(failureText(ErrorCode, ErrorPath, LineBreak.text()));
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
    // A drive that went away meanwhile must not keep the program from going on: a beep says that a
    // figure or the lower list could not be refreshed.
    beepOnHostError([this] { ShowDiskSpaceSub(); });
    beepOnHostError([this] { FillFilesDownSub(); });
}
