#pragma once

#include "host/FileSystem.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace controls {

// A folder list used as a cursor: the current folder, its subfolders, and the way up to the root.
// list(-1) is the current folder, list(-2) its parent, and so on up to the drive root;
// list(0) to list(listCount() - 1) are the subfolders. Out of range gives an empty text.
class FolderCursor {
public:
    // Whether a move back up to a folder on the way down reads it again.
    enum class Reading {
        Fresh,       // every move reads the folder
        KeepWayBack, // the folders above the current one keep the reading made on the way down, so a
                     // walk reads each folder once, as find does; refresh() forgets them all
    };

    explicit FolderCursor(host::FileSystem& fileSystem, Reading reading = Reading::Fresh);

    // Makes folder current and reads it; on failure the cursor stays where it was.
    void setPath(const QString& folder);
    const QString& path() const { return path_; }
    // Reads the current folder again.
    void refresh();

    int listCount() const;
    QString list(int index) const;
    // Number of folders from the drive root down to the current folder (1 at a root).
    int depth() const { return static_cast<int>(ancestors_.size()); }
    // Index of the subfolder with exactly this text, or -1.
    int indexOf(const QString& subfolder) const;

private:
    struct Listing {
        QStringList subfolders; // full paths
        QHash<QString, int> index;
    };
    // Whether a move may take the reading kept for the folder instead of reading it.
    enum class KeptReading { MayServe, ReadAgain };

    void moveTo(const QString& folder, KeptReading keptReading);
    std::shared_ptr<const Listing> read(const QString& folder) const;

    host::FileSystem& fileSystem_;
    Reading reading_;
    QString path_;
    QStringList ancestors_; // root first, current folder last
    std::shared_ptr<const Listing> current_;
    QHash<QString, std::shared_ptr<const Listing>> wayBack_; // with Reading::KeepWayBack
};

} // namespace controls
