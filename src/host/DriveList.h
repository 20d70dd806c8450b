#pragma once

#include "host/FileSystem.h"

#include <QStringList>

namespace host {

// A hidden drive list: the host's drive entries as they stood when it was made.
class DriveList {
public:
    explicit DriveList(const FileSystem& fileSystem)
        : entries_(fileSystem.driveEntries()) {}

    int listCount() const { return static_cast<int>(entries_.size()); }
    QString list(int index) const {
        return index >= 0 && index < entries_.size() ? entries_.at(index) : QString();
    }

private:
    QStringList entries_;
};

// The hidden open dialog: the folder it opens in, and the modal dialog itself.
class Toolkit;
class OpenDialog {
public:
    explicit OpenDialog(Toolkit& toolkit)
        : toolkit_(toolkit) {}
    QString InitDir;
    void ShowOpen();

private:
    Toolkit& toolkit_;
};

} // namespace host
