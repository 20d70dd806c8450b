#pragma once

#include <QByteArray>

#include <sys/stat.h>

namespace host {

// Whether the native path passes through folder: the folder at path and each folder above it, as the
// path reaches them, are compared with folder by device and inode, up to the root.
bool pathPassesThrough(const QByteArray& path, const struct stat& folder);

} // namespace host
