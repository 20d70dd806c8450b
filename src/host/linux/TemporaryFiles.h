#pragma once

#include <QByteArray>

namespace host {

// A fresh hidden name for a temporary file of the copy: ".dravelin-<random>.part".
QByteArray temporaryName();
bool isTemporaryName(const char* name);

// Removes the temporary files that a killed run left in the open folder: those that no living copy
// holds locked. Each folder is looked at once while the program runs.
void removeLeftoverTemporaries(int folder);

} // namespace host
