#include "controls/FileListView.h"
#include "main/frmDravelin.h"
#include "main/messages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

// The search: refuses a pattern with a forbidden character, otherwise makes the highlighted folder the
// source and lists its files that match the pattern and the five attribute switches.
void frmDravelin::cmdZoekUp_Click() {
    const QString s = txtExtensieUp->text();
    for (const QChar c : s) {
        if (ForbiddenChars.contains(c, Qt::CaseInsensitive)) {
            const QString lb = LineBreak;
            toolkit_.messageBox(QStringLiteral("Er is een verboden caracter aanwezig") + lb +
                                    QStringLiteral("Teken: ") + c + lb + lb + lb +
                                    QStringLiteral("Verboden caracters zijn:") + lb + ForbiddenChars,
                                host::MessageIcon::None, messageTitle());
            return;
        }
    }
    // A folder that cannot be read (gone, drive not ready) is a beep, as with the right button.
    beepOnHostError([this] {
        FilterFilesUpSub();
        FillFilesUpSub();
    });
}

void frmDravelin::FilterFilesUpSub() {
    // The boxes in the order archive, hidden, normal, read-only, system; a grey box counts as on.
    const auto on = [this](std::size_t box) { return chkFileBoxUp[box]->checkState() != Qt::Unchecked; };
    const QString p = chooseHighlightedSource(
        {.archive = on(0), .hidden = on(1), .normal = on(2), .readOnly = on(3), .system = on(4)});
    lblPathUp->setText(pathLabelText(p));
}

void frmDravelin::cmdFileBoxUp_Click(int Index) {
    if (Loading)
        return;
    QCheckBox* box = chkFileBoxUp[Index];
    box->setCheckState(box->checkState() != Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
}

void frmDravelin::chkFileBoxUp_Click(int) {
    // The box toggles itself; its state counts only at the next search.
}

// Checks every row, letting the window handle its events after each one.
void frmDravelin::cmdSelectAllUp_Click() {
    const int n = lvwFilesUp->rowCount();
    for (int k = 0; k < n; ++k) {
        // A command handled in the pump may have refilled the list with fewer rows: stop at its end.
        if (k >= lvwFilesUp->rowCount())
            break;
        lvwFilesUp->setChecked(k, true);
        toolkit_.pumpEvents();
    }
}

void frmDravelin::cmdUnSelectAllUp_Click() {
    const int n = lvwFilesUp->rowCount();
    for (int k = 0; k < n; ++k)
        lvwFilesUp->setChecked(k, false);
}
