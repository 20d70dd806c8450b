#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "host/HostError.h"
#include "main/frmDravelin.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMenu>

// The start-up sequence. It runs once, when the window is first shown, before the user can act.
void frmDravelin::Form_Activate() {
    if (activated_)
        return;
    activated_ = true;

    Loading = true;
    // "Plakken" stays disabled until the first copy command.
    mnuPlakItem->setEnabled(false);
    LineBreak = QStringLiteral("\n\r"); // line feed, then carriage return
    ForbiddenChars = QStringLiteral("\\/:?\"<>|");

    lstDrivesUp->clear();
    lstDrivesDown->clear();
    for (controls::FileListView* view : {lvwFilesUp, lvwFilesDown}) {
        view->clear();
        view->setColumnWidth(0, view->width() / 4 * 3);
    }
    // Both visible lists hold the host's drives in its order; from now on they follow the machine's
    // mounts (followMountedDrives).
    fileSystem_.watchDrives([this] { drivesMayHaveChanged(); });
    for (int i = 0; i < drvUp.listCount(); ++i) {
        lstDrivesUp->addItem(drvUp.list(i));
        lstDrivesDown->addItem(drvUp.list(i));
    }

    DefaultPattern = QStringLiteral("*.*");
    txtExtensieUp->setText(DefaultPattern);

    // Both panes start at drive C. On a machine where it cannot be shown the way back to C:\ fails too;
    // the user is told about c:\ and both panes start at the first drive that can be shown.
    DriveUp = QStringLiteral("c");
    LastPathUp = QStringLiteral("C:\\");
    QString lowerStart = QStringLiteral("C:\\");
    try {
        ChangeDriveUpSub();
    } catch (const host::HostError&) {
        reportUnshownStation(DriveUp.text());
        lowerStart = showFirstUsableDrive(*dirUp, *lstDrivesUp, drvUp);
    }

    DriveDown = lowerStart; // keeps the letter only
    LastPathDown = lowerStart;
    try {
        // With no drive to show at all the lower pane stays empty like the upper one, without a second word.
        if (!lowerStart.isEmpty())
            ChangeDriveDownSub();
    } catch (const host::HostError&) {
        reportUnshownStation(DriveDown.text());
        showFirstUsableDrive(*dirDown, *lstDrivesDown, drvDown);
    }

    ShowDiskSpaceSub();
    Loading = false;
}
