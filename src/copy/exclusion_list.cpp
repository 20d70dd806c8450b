#include "controls/ListBox.h"
#include "main/frmDravelin.h"

#include <QGroupBox>
#include <QItemSelection>
#include <QPlainTextEdit>

namespace {

// The entries whose text begins with prefix, as runs of neighbouring rows, so that a long list is
// selected in one step instead of one change per entry.
QItemSelection entriesBeginningWith(const controls::ListBox& list, const QString& prefix) {
    QItemSelection runs;
    const QAbstractItemModel* model = list.model();
    int runStart = -1;
    for (int row = 0; row <= list.count(); ++row) {
        const bool matches = row < list.count() && list.text(row).startsWith(prefix);
        if (matches && runStart < 0)
            runStart = row;
        if (!matches && runStart >= 0) {
            runs.select(model->index(runStart, 0), model->index(row - 1, 0));
            runStart = -1;
        }
    }
    return runs;
}

} // namespace

void frmDravelin::cmdExcludeDirs_Click() {
    fraMapsAndSubMaps->setVisible(!fraMapsAndSubMaps->isVisible());
    if (fraMapsAndSubMaps->isVisible())
        fraMapsAndSubMaps->raise();
    // The status box has less room below it while the list is shown, and more again once it is not.
    fitStatusBox();
}

// Shows the whole text of the entry clicked last.
void frmDravelin::lstFindAllMaps_Click() {
    if (const int focused = lstFindAllMaps->currentRow(); focused >= 0)
        txtPlakSelectedMap->setPlainText(lstFindAllMaps->text(focused));
}

// Left button: the list toggles the entry itself; show its text. Right button: select every entry
// that begins with the focused entry's text: the folder, all below it, and any whose name only
// begins the same.
void frmDravelin::lstFindAllMaps_MouseDown(int Button, int, int, int) {
    if (lstFindAllMaps->count() == 0)
        return;
    const QString text = lstFindAllMaps->text(lstFindAllMaps->currentRow());
    if (Button == 1) {
        txtPlakSelectedMap->setPlainText(text);
    } else if (Button == 2) {
        if (text.isEmpty())
            return;
        lstFindAllMaps->selectionModel()->select(entriesBeginningWith(*lstFindAllMaps, text),
                                                 QItemSelectionModel::Select);
    }
}

void frmDravelin::cmdPlakWisSelected_Click() {
    lstFindAllMaps->clearSelection();
}
