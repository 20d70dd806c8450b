#include "controls/FolderCursor.h"

#include "host/PathTexts.h"

namespace controls {

namespace {

// Up to this many subfolders are searched one by one; more get an index.
constexpr qsizetype searchedWithoutIndex = 32;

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

FolderCursor::FolderCursor(host::FileSystem& fileSystem, Reading reading)
    : fileSystem_(fileSystem)
    , reading_(reading) {}

void FolderCursor::setPath(const QString& folder) {
    // A subfolder or a folder on the way up is already in the form the listings give: reading it
    // tells whether it can still be reached.
    const bool known = indexOf(folder) >= 0 || ancestors_.contains(folder);
    moveTo(known ? folder : fileSystem_.folderText(folder, host::FolderMatch::ExactOrSingleCaseTwin),
           KeptReading::MayServe);
}

void FolderCursor::refresh() {
    wayBack_.clear();
    if (!path_.isEmpty())
        moveTo(path_, KeptReading::ReadAgain);
}

std::shared_ptr<const FolderCursor::Listing> FolderCursor::read(const QString& folder) const {
    const QStringList names = fileSystem_.subfolderNames(folder);
    auto listing = std::make_shared<Listing>();
    listing->subfolders.reserve(names.size());
    for (const QString& name : names)
        listing->subfolders.append(host::joinPath(folder, name));
    // A few subfolders are searched in a moment; many get an index, so that finding one stays as
    // quick in a folder of 20,000 as in one of 20.
    if (listing->subfolders.size() > searchedWithoutIndex) {
        listing->index.reserve(listing->subfolders.size());
        for (qsizetype i = 0; i < listing->subfolders.size(); ++i)
            listing->index.insert(listing->subfolders.at(i), static_cast<int>(i));
    }
    return listing;
}

void FolderCursor::moveTo(const QString& folder, KeptReading keptReading) {
    // Only a folder above the current one, read on the way down, is taken as it was read.
    const bool above = ancestors_.indexOf(folder) >= 0 && folder != path_;
    std::shared_ptr<const Listing> listing;
    if (keptReading == KeptReading::MayServe && above)
        listing = wayBack_.value(folder);
    if (!listing)
        listing = read(folder);
    path_ = folder;
    ancestors_ = foldersFromRoot(folder);
    current_ = std::move(listing);
    if (reading_ == Reading::KeepWayBack) {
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
    const int fromCurrent = -index - 1; // -1 is the current folder
    if (fromCurrent >= depth())
        return QString();
    return ancestors_.at(depth() - 1 - fromCurrent);
}

int FolderCursor::indexOf(const QString& subfolder) const {
    if (!current_)
        return -1;
    if (current_->subfolders.size() > searchedWithoutIndex)
        return current_->index.value(subfolder, -1);
    return static_cast<int>(current_->subfolders.indexOf(subfolder));
}

} // namespace controls
