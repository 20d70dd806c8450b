#include "host/HostError.h"
#include "host/qt/Controls.h"
#include "main/frmDravelin.h"
#include "main/modDravelin.h"

#include <QGroupBox>
#include <QItemSelection>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

// From a folder without subfolders, climbs to the next folder to visit: the next sibling of the nearest
// folder on the way up that has one. Returns false when the walk is back at the start folder.
bool climbToNextFolder(host::FolderCursor& cursor, const QString& startFolder) {
    for (;;) {
        if (cursor.list(-1) == startFolder)
            return false;
        const QString folderJustLeft = cursor.list(-1);
        cursor.setPath(cursor.list(-2));
        // Found by its text without a search, so even a parent's only subfolder is looked up: a folder
        // that is gone must not pass for the one just left.
        const int at = cursor.indexOf(folderJustLeft);
        // Moved or deleted while the walk was below it: the walk cannot know where to go on, and a
        // partial list would let the copy miss folders without a word.
        if (at < 0)
            throw host::HostError(host::errors::PathNotFound, folderJustLeft);
        if (at == cursor.listCount() - 1)
            continue;
        cursor.setPath(cursor.list(at + 1));
        return true;
    }
}

// Puts the folders into the sorted list in one go. The list box compares texts by their characters'
// codes, as QString's operator< does, so sorting first gives the very order that adding them one by
// one would give, without re-sorting the list for every folder.
void fillSortedList(host::ListBox& list, QStringList folders) {
    std::sort(folders.begin(), folders.end());
    const bool sorted = list.isSortingEnabled();
    list.setSortingEnabled(false);
    list.clear();
    list.addItems(folders);
    folders = QStringList(); // the items share the texts; the list of them is no longer needed
    list.setSortingEnabled(sorted);
}

// The entries whose text begins with prefix, as runs of neighbouring rows, so that a long list is
// selected in one step instead of one change per entry.
QItemSelection entriesBeginningWith(const host::ListBox& list, const QString& prefix) {
    QItemSelection runs;
    const QAbstractItemModel* model = list.model();
    int runStart = -1;
    for (int row = 0; row <= list.count(); ++row) {
        const bool matches = row < list.count() && list.item(row)->text().startsWith(prefix);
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

// Lists the source folder and every folder below it, depth first, with the folder list dirFindAllMaps
// as the only memory of the way back. Each folder is read once, when the walk reaches it; the cursor
// keeps the readings of the folders above the current one for the climb back. The file system leaves
// out a link that leads back to a folder the walk is inside, so a link loop cannot make the walk
// endless. Events are not pumped.
void modDravelin::FindAllMapsSub() {
    frmDravelin& form = frmDravelin::instance();
    host::FolderCursor& cursor = form.dirFindAllMaps;
    form.lstFindAllMaps->clear();
    // The refresh forgets what an earlier walk read: this one starts from the folders as they are now.
    cursor.setPath(form.BronDirectorie);
    cursor.refresh();
    // The walk ends where the cursor's own text of the start folder comes back.
    const QString startFolder = cursor.list(-1);
    QStringList folders{form.BronDirectorie};
    for (;;) {
        const int count = cursor.listCount();
        for (int i = 0; i < count; ++i)
            folders.append(cursor.list(i));
        if (count != 0 && !cursor.list(0).isEmpty())
            cursor.setPath(cursor.list(0));
        else if (!climbToNextFolder(cursor, startFolder))
            break;
    }
    fillSortedList(*form.lstFindAllMaps, std::move(folders));
}

void frmDravelin::cmdExcludeDirs_Click() {
    fraMapsAndSubMaps->setVisible(!fraMapsAndSubMaps->isVisible());
    if (fraMapsAndSubMaps->isVisible())
        fraMapsAndSubMaps->raise();
}

// Shows the whole text of the entry clicked last.
void frmDravelin::lstFindAllMaps_Click() {
    if (const QListWidgetItem* focused = lstFindAllMaps->currentItem())
        txtPlakSelectedMap->setPlainText(focused->text());
}

// Left button: the list toggles the entry itself; show its text. Right button: select every entry
// that begins with the focused entry's text: the folder, all below it, and any whose name only
// begins the same.
void frmDravelin::lstFindAllMaps_MouseDown(int Button, int, int, int) {
    if (lstFindAllMaps->count() == 0)
        return;
    const QListWidgetItem* focused = lstFindAllMaps->currentItem();
    const QString text = focused ? focused->text() : QString();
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
