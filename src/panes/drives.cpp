#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "host/HostError.h"
#include "main/frmDravelin.h"
#include "main/messages.h"
#include "panes/drive_steps.h"
#include "panes/texts.h"

#include <QLabel>
#include <QListWidget>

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

void frmDravelin::ShowDiskSpaceSub() {
    const auto show = [this](const QListWidget& driveList, QLabel* total, QLabel* free) {
        DrivePath = selectedText(driveList);
        try {
            // The drive's root: the drive name at the start of the entry text ("c: [/]" gives c:\).
            const host::DriveSpace space = fileSystem_.driveSpace(DrivePath.left(2) + QLatin1Char('\\'));
            total->setText(QStringLiteral("Max ") + panes::kilobyteText(space.totalBytes) +
                           QStringLiteral(" Kb"));
            free->setText(QStringLiteral("Free ") + panes::kilobyteText(space.availableBytes) +
                          QStringLiteral(" Kb"));
        } catch (const host::HostError&) {
            // A drive that cannot be measured (no medium, gone) must not stop the program.
            total->setText(QStringLiteral("Max ? Kb"));
            free->setText(QStringLiteral("Free ? Kb"));
        }
    };
    show(*lstDrivesUp, lblDiskSpaceTotalUp, lblDiskSpaceFreeUp);
    show(*lstDrivesDown, lblDiskSpaceTotalDown, lblDiskSpaceFreeDown);
}
