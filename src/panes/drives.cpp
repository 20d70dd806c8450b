#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "host/HostError.h"
#include "main/frmDravelin.h"
#include "main/messages.h"
#include "panes/drive_steps.h"
#include "panes/texts.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTimer>

#include <utility>

namespace panes {

void markDriveEntry(QListWidget& driveList, int count, const QString& key) {
    const QChar wanted = key.isEmpty() ? QChar() : key.at(0).toLower();
    for (int i = 0; i < count; ++i) {
        const QListWidgetItem* entry = driveList.item(i);
        if (entry == nullptr)
            return;
        const QString text = entry->text();
        if (!text.isEmpty() && text.at(0).toLower() == wanted) {
            driveList.setCurrentRow(i);
            return;
        }
    }
}

QString showFirstUsableDrive(controls::DirListBox& folderList, QListWidget& driveList,
                             const controls::DriveList& drives) {
    for (int i = 0; i < drives.listCount(); ++i) {
        const QString entry = drives.list(i);
        if (entry.isEmpty())
            continue;
        QString root = entry.left(1) + QStringLiteral(":\\");
        try {
            folderList.setPath(root);
            folderList.refresh();
        } catch (const host::HostError&) {
            continue;
        }
        markDriveEntry(driveList, drives.listCount(), root);
        return root;
    }
    return {};
}

} // namespace panes

namespace {

QString selectedText(const QListWidget& list) {
    const QListWidgetItem* entry = list.currentItem();
    return entry != nullptr ? entry->text() : QString();
}

// Points the folder list at the drive's root. When that fails it goes back to lastPath, marks that
// folder's drive again and names the station that failed; when going back fails too, the error goes
// to the caller.
void changeDrive(controls::DirListBox& folderList, QListWidget& driveList, const controls::DriveList& drives,
                 const QString& drive, const QString& lastPath, host::Toolkit& toolkit) {
    const QString station = drive + QStringLiteral(":\\");
    bool shown = true;
    try {
        folderList.setPath(station);
        folderList.refresh();
    } catch (const host::HostError&) {
        shown = false;
    }
    if (shown) {
        panes::markDriveEntry(driveList, drives.listCount(), drive.toLower());
        return;
    }
    folderList.setPath(lastPath);
    folderList.refresh();
    panes::markDriveEntry(driveList, drives.listCount(), lastPath.toLower());
    toolkit.messageBox(panes::stationMessage(station), host::MessageIcon::None, messageTitle());
}

} // namespace

void frmDravelin::lstDrivesUp_Click() {
    followDriveList(*lstDrivesUp, *dirUp, DriveUp, LastPathUp, &frmDravelin::ChangeDriveUpSub);
}

void frmDravelin::lstDrivesDown_Click() {
    followDriveList(*lstDrivesDown, *dirDown, DriveDown, LastPathDown, &frmDravelin::ChangeDriveDownSub);
}

// The pane shows the drive marked in its drive list, or goes back to the folder it showed; the drive
// figures follow. A pane that can show neither is a beep.
void frmDravelin::followDriveList(const QListWidget& driveList, const controls::DirListBox& folderList,
                                  FixedWidthText<1>& drive, QString& lastPath,
                                  void (frmDravelin::*changeDrive)()) {
    beepOnHostError([&] {
        drive = selectedText(driveList);
        lastPath = folderList.path().toLower();
        (this->*changeDrive)();
        ShowDiskSpaceSub();
    });
}

void frmDravelin::ChangeDriveUpSub() {
    changeDrive(*dirUp, *lstDrivesUp, drvUp, DriveUp, LastPathUp, toolkit_);
}

void frmDravelin::ChangeDriveDownSub() {
    changeDrive(*dirDown, *lstDrivesDown, drvDown, DriveDown, LastPathDown, toolkit_);
}

void frmDravelin::reportUnshownStation(const QString& drive) {
    toolkit_.messageBox(panes::stationMessage(drive + QStringLiteral(":\\")), host::MessageIcon::None,
                        messageTitle());
}

QString frmDravelin::showFirstUsableDrive(controls::DirListBox& folderList, QListWidget& driveList,
                                          const controls::DriveList& drives) {
    return panes::showFirstUsableDrive(folderList, driveList, drives);
}

// The drives may have changed. The lists follow at once when the window is at rest; while the paste
// panel is up, after End (closePastePanel); while the start-up runs, a job runs or a modal box waits
// for the user, as soon as that is over.
void frmDravelin::drivesMayHaveChanged() {
    drivesChanged_ = true;
    if (pastePanelOpen_)
        return;
    if (!activated_ || Loading || runningJob_ != nullptr || QApplication::activeModalWidget() != nullptr) {
        drivesRetry_->start();
        return;
    }
    followMountedDrives();
}

// Both drive lists show the host's drives as they are now, each drive under the letter it had. A
// pane that showed a drive that went away goes back to c:\ as a failed drive change does: the folder
// list to c:\, the c entry marked, the figures written again. No message: the drive has left the list
// before the user's eyes, and a box at the moment a stick is pulled would only stand in the way.
void frmDravelin::followMountedDrives() {
    if (!std::exchange(drivesChanged_, false))
        return;
    QStringList before;
    for (int i = 0; i < drvUp.listCount(); ++i)
        before.append(drvUp.list(i));
    if (!fileSystem_.refreshDrives())
        return;
    drvUp.refresh();
    drvDown.refresh();
    QStringList after;
    for (int i = 0; i < drvUp.listCount(); ++i)
        after.append(drvUp.list(i));
    forgetFoldersOnVanishedDrives(before, after);
    followDrivesInPane(*lstDrivesUp, *dirUp, drvUp, DriveUp, before);
    followDrivesInPane(*lstDrivesDown, *dirDown, drvDown, DriveDown, before);
    ShowDiskSpaceSub();
}

namespace {

// Whether the drive of folder, as the list stood before, has left it: gone, or its letter now another
// drive's.
bool driveVanished(const QString& folder, const QStringList& before, const QStringList& after) {
    if (folder.isEmpty())
        return false;
    for (const QString& entry : before)
        if (!entry.isEmpty() && entry.at(0).toLower() == folder.at(0).toLower())
            return !after.contains(entry);
    return false;
}

} // namespace

// A chosen source or target folder whose drive went away is chosen no more, as before any choice: the
// next drive may take its letter, and a paste must never read from or write to a drive the user did
// not choose. The source takes the copy command with it, which was chosen for its files.
void frmDravelin::forgetFoldersOnVanishedDrives(const QStringList& before, const QStringList& after) {
    if (driveVanished(BronDirectorie, before, after)) {
        BronDirectorie.clear();
        lblPathUp->clear();
        lvwFilesUp->clear();
        CopyMode.fill(false);
        mnuPlakItem->setEnabled(false);
    }
    if (driveVanished(DoelDirectorie, before, after)) {
        DoelDirectorie.clear();
        lblPathDown->clear();
        lvwFilesDown->clear();
    }
}

void frmDravelin::followDrivesInPane(QListWidget& driveList, controls::DirListBox& folderList,
                                     const controls::DriveList& drives, FixedWidthText<1>& drive,
                                     const QStringList& before) {
    QStringList after;
    for (int i = 0; i < drives.listCount(); ++i)
        after.append(drives.list(i));
    const QString marked = selectedText(driveList);
    // The entry of the drive the folder list shows, as it stood: a drive that went away, or whose
    // letter another drive took meanwhile, no longer has it.
    QString shown;
    const QString folder = folderList.path();
    for (const QString& entry : before)
        if (!folder.isEmpty() && !entry.isEmpty() && entry.at(0).toLower() == folder.at(0).toLower())
            shown = entry;
    driveList.clear();
    driveList.addItems(after);
    if (shown.isEmpty() || after.contains(shown)) {
        // The mark stays on its drive while that stays; otherwise it goes to the shown folder's drive.
        panes::markDriveEntry(driveList, drives.listCount(), after.contains(marked) ? marked : folder);
        return;
    }
    drive = QStringLiteral("c");
    try {
        folderList.setPath(QStringLiteral("c:\\"));
        folderList.refresh();
        panes::markDriveEntry(driveList, drives.listCount(), QStringLiteral("c"));
    } catch (const host::HostError&) {
        // A machine whose c:\ cannot be shown: the first drive that can be, as at the start-up.
        panes::showFirstUsableDrive(folderList, driveList, drives);
    }
}

void frmDravelin::ShowDiskSpaceSub() {
    const auto show = [this](const QListWidget& driveList, QLabel* total, QLabel* free) {
        DrivePath = selectedText(driveList);
        host::DriveSpace space{0, 0, false};
        try {
            // The drive's root: the drive name at the start of the entry text ("c: [/]" gives c:\).
            space = fileSystem_.driveSpace(DrivePath.left(2) + QLatin1Char('\\'));
        } catch (const host::HostError&) {
            // A drive that cannot be measured (no medium, gone) must not stop the program.
        }
        if (!space.measured) {
            // Neither can a drive that reports no size.
            total->setText(QStringLiteral("Max ? Kb"));
            free->setText(QStringLiteral("Free ? Kb"));
            return;
        }
        total->setText(QStringLiteral("Max ") + panes::kilobyteText(space.totalBytes) +
                       QStringLiteral(" Kb"));
        free->setText(QStringLiteral("Free ") + panes::kilobyteText(space.availableBytes) +
                      QStringLiteral(" Kb"));
    };
    show(*lstDrivesUp, lblDiskSpaceTotalUp, lblDiskSpaceFreeUp);
    show(*lstDrivesDown, lblDiskSpaceTotalDown, lblDiskSpaceFreeDown);
}
