/*
 * Keeps a position in a tree of backslash paths and answers index queries around it. Both setPath
 * and refresh end in moveTo, which first obtains a listing, kept or fresh, and then replaces path,
 * ancestors and listing together, so an exception while reading leaves the position as it was.
 * Indexes below zero are answered from the ancestors, the others from the current listing.
 */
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
    // For "c:\" the size and rootEnd + 1 are both 3, so the root is not listed twice.
    if (folder.size() > rootEnd + 1)
        chain.append(folder);
    return chain;
}

} // namespace

FolderCursor::FolderCursor(FileSystem& fileSystem, Reading reading)
    : fileSystem_(fileSystem)
    , reading_(reading) {}

void FolderCursor::setPath(const QString& folder) {
    // A subfolder or a folder on the way up is already in the form the listings give: reading it
    // tells whether it can still be reached.
    const bool known = indexOf(folder) >= 0 || ancestors_.contains(folder);
    moveTo(known ? folder : fileSystem_.folderText(folder, FolderMatch::ExactOrSingleCaseTwin), true);
}

void FolderCursor::refresh() {
    // Climbing after a refresh must read the parents anew too, not only this folder.
    wayBack_.clear();
    if (!path_.isEmpty())
        moveTo(path_, false);
}

std::shared_ptr<const FolderCursor::Listing> FolderCursor::read(const QString& folder) const {
    const QStringList names = fileSystem_.subfolderNames(folder);
    auto listing = std::make_shared<Listing>();
    listing->subfolders.reserve(names.size());
    listing->index.reserve(names.size());
    for (const QString& name : names) {
        QString full = joinPath(folder, name);
        // The size before the append is the position full is about to get; the insert must also
        // come before full is moved from.
        listing->index.insert(full, static_cast<int>(listing->subfolders.size()));
        listing->subfolders.append(std::move(full));
    }
    return listing;
}

void FolderCursor::moveTo(const QString& folder, bool mayKeep) {
    // Only a folder above the current one, read on the way down, is taken as it was read.
    const bool above = ancestors_.indexOf(folder) >= 0 && folder != path_;
    std::shared_ptr<const Listing> listing;
    if (mayKeep && above)
        listing = wayBack_.value(folder);
    if (!listing)
        listing = read(folder);
    path_ = folder;
    ancestors_ = foldersFromRoot(folder);
    current_ = std::move(listing);
    if (reading_ == Reading::KeepWayBack) {
        // Needs the new ancestors_: going from c:\a\b to c:\x drops c:\a and c:\a\b and can keep
        // only c:\.
        for (auto kept = wayBack_.begin(); kept != wayBack_.end();)
            kept = ancestors_.contains(kept.key()) ? std::next(kept) : wayBack_.erase(kept);
        wayBack_.insert(path_, current_);
    }
}

int FolderCursor::listCount() const {
    return current_ ? static_cast<int>(current_->subfolders.size()) : 0;
}

QString FolderCursor::list(int index) const {
    if (index >= 0)
        return index < listCount() ? current_->subfolders.at(index) : QString();
    // With c:\a\b current, depth is 3: list(-1) takes ancestors_.at(2), list(-3) takes at(0), the
    // root, and list(-4) is empty.
    const int fromCurrent = -index - 1; // -1 is the current folder
    if (fromCurrent >= depth())
        return QString();
    return ancestors_.at(depth() - 1 - fromCurrent);
}

int FolderCursor::indexOf(const QString& subfolder) const {
    return current_ ? current_->index.value(subfolder, -1) : -1;
}

} // namespace host
