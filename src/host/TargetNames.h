#pragma once

#include "host/FileSystem.h"

#include <QString>
#include <QStringView>

// Names as targets with other rules than Linux's take them: FAT, exFAT, NTFS and the like.
namespace host {

// Why a target that keeps Windows' rules for names cannot hold name, in a few Dutch words ("een
// dubbele punt (:)"), or an empty text where it can: none of : * ? " < > | or a backslash or a control
// character, no byte that is not valid UTF-8, no dot or space at the end, and none of the names
// Windows keeps for its devices (CON, NUL, COM1, … also with an extension).
QString whyWindowsCannotHold(QStringView name);
inline bool windowsCanHold(QStringView name) {
    return whyWindowsCannotHold(name).isEmpty();
}

// Why a folder with these traits cannot hold name, or an empty text where it can: Windows' rules where
// it keeps them, and letters beyond ASCII where its driver cannot make them.
QString whyTargetCannotHold(QStringView name, const TargetFolderTraits& traits);

// The form in which a target that ignores case compares names: two names with the same form are one
// file there.
QString foldedName(QStringView name);

} // namespace host
