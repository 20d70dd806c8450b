#pragma once

#include <QByteArray>

#include <optional>
#include <sys/stat.h>
#include <sys/types.h>

namespace host {

// Whether the native path passes through folder: the folder at path and each folder above it, as the
// path reaches them, are compared with folder by device and inode, up to the root.
bool pathPassesThrough(const QByteArray& path, const struct stat& folder);

// Where an existing native path lies in its file system, whichever mount reaches it: the device and
// the path from that file system's own root. A folder bind-mounted elsewhere has one place, however
// it is reached. Nothing where it cannot be told.
struct PlaceInFileSystem {
    dev_t device = 0;
    QByteArray path; // "/" for the file system's root, no trailing slash below it
};
std::optional<PlaceInFileSystem> placeInFileSystem(const QByteArray& path);

// Whether inner is the same as outer or lies below it, both places in file systems.
bool isSameOrBelow(const PlaceInFileSystem& inner, const PlaceInFileSystem& outer);

} // namespace host
