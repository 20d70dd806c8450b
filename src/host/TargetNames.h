#pragma once

#include <QString>
#include <QStringView>

// Names as targets with other rules than Linux's take them: FAT, exFAT, NTFS and the like.
namespace host {

// Whether a target that keeps Windows' rules for names can hold name: none of : * ? " < > | or a
// backslash or a control character, no byte that is not valid UTF-8, and no dot or space at the end.
bool windowsCanHold(QStringView name);

// The form in which a target that ignores case compares names: two names with the same form are one
// file there.
QString foldedName(QStringView name);

} // namespace host
