#pragma once

#include "host/linux/DrivePaths.h"
#include "host/linux/HeldSourceFolders.h"

#include <QString>

#include <sys/stat.h>

namespace host {

// What drive-letter paths lead to: files looked at through the held source folders, folders by their
// whole native path.
class PathLooks {
public:
    PathLooks(const DrivePaths& paths, HeldSourceFolders& held)
        : paths_(paths)
        , held_(held) {}

    // What the exact path leads to; a missing last name is FileNotFound, a missing folder PathNotFound.
    void statExact(const QString& path, struct stat& st);
    // What is at path, or false where nothing is; with AT_SYMLINK_NOFOLLOW a link is taken as itself.
    bool look(const QString& path, struct stat& st, int flags = 0);

    // The folder taken apart, where a folder is at exactly that path.
    PathParts existingFolder(const QString& folder) const;
    // The folder with each name taken exactly where it exists so, else from the single entry that
    // matches it ignoring case.
    PathParts existingFolderIgnoringCase(const QString& folder) const;

private:
    const DrivePaths& paths_;
    HeldSourceFolders& held_;
};

} // namespace host
