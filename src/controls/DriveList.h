#pragma once

#include "host/FileSystem.h"

#include <QStringList>

namespace controls {

// A hidden drive list: the host's drive entries as they stood when it was made or refreshed last.
class DriveList {
public:
    explicit DriveList(const host::FileSystem& fileSystem)
        : fileSystem_(fileSystem)
        , entries_(fileSystem.driveEntries()) {}

    int listCount() const { return static_cast<int>(entries_.size()); }
    QString list(int index) const {
        return index >= 0 && index < entries_.size() ? entries_.at(index) : QString();
    }
    // Reads the host's drive entries again.
    void refresh() { entries_ = fileSystem_.driveEntries(); }

private:
    const host::FileSystem& fileSystem_;
    QStringList entries_;
};

} // namespace controls
