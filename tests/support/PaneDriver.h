#pragma once

#include "host/qt/SystemClock.h"
#include "host/testing/RecordingToolkit.h"
#include "main/frmDravelin.h"
#include "support/TempDrives.h"

#include <QString>
#include <QStringList>

#include <memory>

class QListWidget;
class QTreeWidget;

namespace testing {

// A window on temporary drives whose file system a test prepares (failing folders, fixed drive
// figures) before start() makes the window, shows it and runs its start-up.
class PreparedForm {
public:
    explicit PreparedForm(const QString& letters = QStringLiteral("cde"));
    ~PreparedForm();
    void start();

    TempDrives drives;
    host::RecordingToolkit toolkit;
    host::SystemClock clock;
    std::unique_ptr<frmDravelin> form;
};

// Highlights the entry of folder in the folder list: a folder on the way from the root to the
// current folder, or one of its subfolders. False when the list does not show it.
bool highlight(controls::DirListBox* list, const QString& folder);
// Presses and releases a mouse button in the middle of a list's visible area.
void pressOn(QListWidget* list, Qt::MouseButton button);
// Clicks entry row of a list with the left button, as the user picks a drive.
void clickEntry(QListWidget* list, int row);

// The texts of one column of a file list view, top to bottom.
QStringList columnTexts(const QTreeWidget* view, int column);
// The check state of every row of a file list view.
QList<Qt::CheckState> checkStates(const QTreeWidget* view);

// Rows "upper" and "programFault": a failure in either pane, one the file system raises (drive not
// ready) and a fault of the program itself.
void addPanesAndFaults();
// Makes every reading of folder fail: with the host's own error (drive not ready), or, as a fault of
// the program, with an error that no host service raises (std::logic_error).
void failReading(host::ScriptedFileSystem& fileSystem, const QString& folder, bool programFault);

// The flags that only the start-up and the paste run write, for tests of what they govern.
DravelinPrivateState& writableState(frmDravelin& form);

} // namespace testing
