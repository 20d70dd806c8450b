#pragma once

#include "host/FileSystem.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace host {

// The listings of a folder at a native path, as drive-letter entries; folder is its text, for errors.
// Each is read afresh every time: a kept listing could not be proved current on file systems whose
// times move in whole seconds, where a change in the same second leaves the folder's times as they were.

// The names of the subfolders.
QStringList subfolderNamesAt(const QByteArray& native, const QString& folder);
// The regular files (and links to them).
QList<FileEntry> filesAt(const QByteArray& native, const QString& folder, ReadOnlyDetail detail,
                         const std::function<void()>& betweenParts);
// The files, read when the listing is asked for, on any thread.
// readsBesideOthers: whether its driver takes it beside other requests.
std::unique_ptr<FolderListing> nativeFolderListing(QByteArray native, QString folder, bool readsBesideOthers);

} // namespace host
