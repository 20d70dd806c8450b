#pragma once

#include <QByteArray>

#include <set>
#include <sys/types.h>
#include <utility>

namespace host {

// A fresh hidden name for a temporary file of the copy: ".dravelin-<random>.part".
QByteArray temporaryName();
bool isTemporaryName(const char* name);

// Removes the temporary files that a killed run left in a folder: those that no living copy holds
// locked. Each folder is looked at once while the program runs.
class LeftoverSweeper {
public:
    void sweep(int folder);

private:
    std::set<std::pair<dev_t, ino_t>> swept_;
};

} // namespace host
