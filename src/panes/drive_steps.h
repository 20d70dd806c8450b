#pragma once

#include "controls/DriveList.h"

#include <QString>

class QListWidget;
namespace controls {
class DirListBox;
}

// Steps of a drive change that the start-up shares with the drive lists.
namespace panes {

// Marks the first of the list's first count entries whose first letter is key's first letter, ignoring
// case. When none matches the list keeps its selection.
void markDriveEntry(QListWidget& driveList, int count, const QString& key);

// Points the folder list at the root of the first drive it can read, in drive order, and marks that
// drive's entry. Gives the root ("d:\"), or an empty text when no drive can be read.
QString showFirstUsableDrive(controls::DirListBox& folderList, QListWidget& driveList,
                             const controls::DriveList& drives);

} // namespace panes
