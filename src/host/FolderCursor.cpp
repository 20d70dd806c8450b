#include "host/FolderCursor.h"

namespace host {

QString joinPath(const QString& folder, const QString& name) {
    if (folder.endsWith(QLatin1Char('\\')))
        return folder + name;
    return folder + QLatin1Char('\\') + name;
}

namespace {

// "c:\a\b" gives "c:\", "c:\a", "c:\a\b".
QStringList foldersFromRoot(const QString& folder) {
    QStringList chain;
    const qsizetype rootEnd = folder.indexOf(QLatin1Char('\\'));
    chain.append(folder.left(rootEnd + 1));
    for (qsizetype at = folder.indexOf(QLatin1Char('\\'), rootEnd + 1); at >= 0;
         at = folder.indexOf(QLatin1Char('\\'), at + 1))
        chain.append(folder.left(at));
    if (folder.size() > rootEnd + 1)
        chain.append(folder);
    return chain;
}

} // namespace

FolderCursor::FolderCursor(FileSystem& fileSystem)
    : fileSystem_(fileSystem) {}

void FolderCursor::setPath(const QString& folder) {
    read(fileSystem_.folderText(folder));
}

void FolderCursor::refresh() {
    if (!path_.isEmpty())
        read(path_);
}

const FolderCursor::Listing& FolderCursor::listingOf(const QString& folder, QStringList names) {
    const auto known = listings_.constFind(folder);
    if (known != listings_.constEnd() && known->names.isSharedWith(names))
        return *known;
    Listing listing;
    listing.subfolders.reserve(names.size());
    listing.index.reserve(names.size());
    // Read through a const view: a plain loop would detach names from the file system's own list, and
    // the next reading of this folder would no longer be recognised as the same.
    for (const QString& name : std::as_const(names)) {
        QString full = joinPath(folder, name);
        listing.index.insert(full, static_cast<int>(listing.subfolders.size()));
        listing.subfolders.append(std::move(full));
    }
    listing.names = std::move(names);
    if (listings_.size() >= 4096)
        listings_.clear();
    return *listings_.insert(folder, std::move(listing));
}

void FolderCursor::read(const QString& folder) {
    const Listing& listing = listingOf(folder, fileSystem_.subfolderNames(folder));
    path_ = folder;
    ancestors_ = foldersFromRoot(folder);
    subfolders_ = listing.subfolders;
    subfolderIndex_ = listing.index;
}

QString FolderCursor::list(int index) const {
    if (index >= 0)
        return index < listCount() ? subfolders_.at(index) : QString();
    const int fromCurrent = -index - 1; // -1 is the current folder
    if (fromCurrent >= depth())
        return QString();
    return ancestors_.at(depth() - 1 - fromCurrent);
}

int FolderCursor::indexOf(const QString& subfolder) const {
    return subfolderIndex_.value(subfolder, -1);
}

} // namespace host
