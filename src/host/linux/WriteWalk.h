#pragma once

#include "host/linux/DrivePaths.h"
#include "host/linux/Fd.h"
#include "host/linux/FileCopy.h"

#include <QString>
#include <QStringView>

#include <fcntl.h>
#include <optional>
#include <sys/types.h>

namespace host {

// A folder of the target, open for writes into it.
struct OpenFolder {
    Fd fd;
    dev_t device = 0;
    ino_t inode = 0;
    QString text;
    // Where its path is looked at again: below the root, from the root held open; elsewhere, the
    // whole native path.
    NativePlace path{AT_FDCWD, {}};
};

// Writes of a paste run: the root the user chose, opened once, and the folder written last.
class WriteWalk {
public:
    explicit WriteWalk(const DrivePaths& paths)
        : paths_(paths) {}

    // Lets go of the folders held open; from now on writes are confined below root (none where it is
    // empty, or names no drive).
    void confineTo(const QString& root);
    // Whether a run's writes are confined below a root.
    bool confined() const { return root_.has_value(); }
    // The root's text as PathParts::text() gives it; empty where there is none.
    const QString& rootText() const { return rootText_; }

    // The folder a write goes into, open. Below the write root every folder is entered from the root
    // down without following a link, so neither a link that was there nor one swapped in meanwhile is
    // written through.
    const OpenFolder& folder(QStringView folder);

private:
    const DrivePaths& paths_;
    std::optional<PathParts> root_;
    QString rootText_; // its text as text() gives it, to compare with
    Fd rootFd_;
    OpenFolder rootFolder_; // the root as a write folder, taken as the user chose it
    OpenFolder lastFolder_; // the folder below the root written last
};

} // namespace host
