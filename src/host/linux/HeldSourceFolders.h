#pragma once

#include "host/linux/DrivePaths.h"
#include "host/linux/Fd.h"
#include "host/linux/FileCopy.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <chrono>
#include <sys/types.h>

namespace host {

// Where a file is, for a look or an open. While a paste run goes on, the folders of the files it
// reads are held open, the last two of them, so that every file of a folder is named relative to its
// folder, as cp and rsync do, rather than walked to from the root each time.
class HeldSourceFolders {
public:
    explicit HeldSourceFolders(const DrivePaths& paths)
        : paths_(paths) {}

    // How a held folder is checked against its path before it is taken again.
    enum class Check { ForOpening, ForLooking };
    // A look takes a held folder as checked for this long: a look costs about as much as the check, so
    // checking before every look would double the cost of pasting a tree that needs no copies.
    static constexpr std::chrono::milliseconds lookTrust{100};

    NativePlace place(const QString& path, Check check = Check::ForLooking);

    // Lets go of the folders held so far; from now on folders are held only where duringRun (a paste run
    // writes below a root), and every path is otherwise named whole.
    void restart(bool duringRun);

private:
    struct HeldFolder {
        Fd fd;
        QString text;
        QByteArray native;
        dev_t device = 0;
        ino_t inode = 0;
        quint64 lastUse = 0;
        std::chrono::steady_clock::time_point checked;
    };

    const DrivePaths& paths_;
    bool duringRun_ = false;
    std::array<HeldFolder, 2> held_;
    quint64 uses_ = 0;
};

} // namespace host
