#pragma once

#include "host/testing/ScriptedFileSystem.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <Qt>

class QListWidget;

namespace controls {
class DirListBox;
class FileListView;
} // namespace controls

namespace testing {

// Highlights the entry of folder in the folder list: a folder on the way from the root to the
// current folder, or one of its subfolders. False when the list does not show it.
bool highlight(controls::DirListBox* list, const QString& folder);
// Presses and releases a mouse button in the middle of a list's visible area.
void pressOn(QListWidget* list, Qt::MouseButton button);
// Clicks entry row of a list with the left button, as the user picks a drive.
void clickEntry(QListWidget* list, int row);

// The texts of one column of a file list view, top to bottom.
QStringList columnTexts(const controls::FileListView* view, int column);
// The check state of every row of a file list view.
QList<Qt::CheckState> checkStates(const controls::FileListView* view);

// Rows "upper" and "programFault": a failure in either pane, one the file system raises (drive not
// ready) and a fault of the program itself.
void addPanesAndFaults();
// Makes every reading of folder fail: with the host's own error (drive not ready), or, as a fault of
// the program, with an error that no host service raises (std::logic_error).
void failReading(host::ScriptedFileSystem& fileSystem, const QString& folder, bool programFault);

} // namespace testing
