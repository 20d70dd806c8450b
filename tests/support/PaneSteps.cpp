/*
 * Plays the user's mouse on the window's lists, reads back what a file list view shows and sets up
 * the failures of folder reading. The mouse steps go through QTest to a list's viewport, the child
 * widget that takes mouse events in a Qt item view, so the list's own handlers run. The
 * programFault column that addPanesAndFaults fills matches the last parameter of failReading,
 * which hooks the failure into the scripted file system.
 */
#include "support/PaneSteps.h"

#include "controls/DirListBox.h"
#include "controls/FileListView.h"
#include "host/HostError.h"

#include <QListWidget>
#include <QTest>

#include <stdexcept>

namespace testing {

bool highlight(controls::DirListBox* list, const QString& folder) {
    // The rows hold the folders from the root down to the current one, then the subfolders.
    const int depth = list->count() - list->listCount();
    // Entries are numbered from the subfolders: 0 is the first of them, -1 the current folder,
    // -depth the root. With 5 rows and 2 subfolders depth is 3, index runs from -3 to 1, and index
    // -1 is row 2.
    for (int index = -depth; index < list->listCount(); ++index) {
        if (list->list(index) == folder) {
            list->setCurrentRow(depth + index);
            return true;
        }
    }
    return false;
}

void pressOn(QListWidget* list, Qt::MouseButton button) {
    QTest::mouseClick(list->viewport(), button, {}, list->viewport()->rect().center());
}

void clickEntry(QListWidget* list, int row) {
    QListWidgetItem* entry = list->item(row);
    // A row scrolled out of view has a rectangle outside the viewport, where the click would miss
    // it, so the scrolling must come before the rectangle is read.
    list->scrollToItem(entry);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(entry).center());
}

QStringList columnTexts(const controls::FileListView* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->rowCount(); ++row)
        texts.append(view->text(row, column));
    return texts;
}

QList<Qt::CheckState> checkStates(const controls::FileListView* view) {
    QList<Qt::CheckState> states;
    for (int row = 0; row < view->rowCount(); ++row)
        states.append(view->model()->index(row, 0).data(Qt::CheckStateRole).value<Qt::CheckState>());
    return states;
}

void addPanesAndFaults() {
    QTest::addColumn<bool>("upper");
    QTest::addColumn<bool>("programFault");
    QTest::newRow("upper, drive not ready") << true << false;
    QTest::newRow("upper, fault of the program") << true << true;
    QTest::newRow("lower, drive not ready") << false << false;
    QTest::newRow("lower, fault of the program") << false << true;
}

void failReading(host::ScriptedFileSystem& fileSystem, const QString& folder, bool programFault) {
    // Captured by value, since the hook runs long after this call has returned. Folders whose path
    // differs in any character are read as usual.
    fileSystem.beforeFolderRead = [folder, programFault](const QString& read) {
        if (read != folder)
            return;
        if (programFault)
            throw std::logic_error("a fault of the program");
        throw host::HostError(host::errors::DriveNotReady, read);
    };
}

} // namespace testing
