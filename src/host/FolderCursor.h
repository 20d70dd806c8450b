#pragma once

#include "host/FileSystem.h"

#include <QHash>
#include <QStringList>

namespace host {

// A folder list used as a cursor: the current folder, its subfolders, and the way up to the root.
// list(-1) is the current folder, list(-2) its parent, and so on up to the drive root;
// list(0) to list(listCount() - 1) are the subfolders. Out of range gives an empty text.
class FolderCursor {
public:
    explicit FolderCursor(FileSystem& fileSystem);

    // Makes folder current and reads it; on failure the cursor stays where it was.
    void setPath(const QString& folder);
    const QString& path() const { return path_; }
    // Reads the current folder again.
    void refresh();

    int listCount() const { return static_cast<int>(subfolders_.size()); }
    QString list(int index) const;
    // Number of folders from the drive root down to the current folder (1 at a root).
    int depth() const { return static_cast<int>(ancestors_.size()); }
    // Index of the subfolder with exactly this text, or -1.
    int indexOf(const QString& subfolder) const;

private:
    struct Listing {
        QStringList names;      // as the file system gave them
        QStringList subfolders; // full paths
        QHash<QString, int> index;
    };

    void read(const QString& folder);
    const Listing& listingOf(const QString& folder, QStringList names);

    FileSystem& fileSystem_;
    QString path_;
    QStringList ancestors_; // root first, current folder last
    QStringList subfolders_;
    QHash<QString, int> subfolderIndex_;
    // Listings built before; a walk that climbs back to a large folder reuses its full paths and index
    // as long as the file system hands back the very same names.
    QHash<QString, Listing> listings_;
};

// Joins a folder text and a name with one backslash.
QString joinPath(const QString& folder, const QString& name);

} // namespace host
