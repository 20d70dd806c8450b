#include "engine/pool/ListingsAhead.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>
#include <vector>

namespace engine {

namespace {

// How many folders may be listed ahead of the walk, for each thread of the pool.
constexpr qsizetype listingsAheadPerThread = 8;

} // namespace

QStringList namesOf(const QList<host::FileEntry>& entries) {
    QStringList names;
    names.reserve(entries.size());
    for (const host::FileEntry& entry : entries)
        names.append(entry.name);
    return names;
}

struct ListingsAhead::Slot : TaskSlot {
    qsizetype index = 0;
    std::unique_ptr<host::FolderListing> listing;
    TaskOutcome<QStringList> outcome;
};

ListingsAhead::ListingsAhead(host::FileSystem& fileSystem, CopyPool* pool, QStringList folders,
                             std::function<void()> betweenParts)
    : fileSystem_(fileSystem)
    , pool_(pool)
    , folders_(std::move(folders))
    , betweenParts_(std::move(betweenParts))
    , window_(pool != nullptr ? listingsAheadPerThread * pool->threads() : 0) {}

ListingsAhead::~ListingsAhead() {
    for (const std::shared_ptr<Slot>& slot : ahead_)
        slot->letGo();
}

void ListingsAhead::read(Slot& slot, const std::function<void()>& betweenParts) {
    slot.outcome = TaskOutcome<QStringList>::of([&] { return namesOf(slot.listing->read(betweenParts)); });
    slot.finish();
}

TaskOutcome<QStringList> ListingsAhead::takeWhenDone(Slot& slot) {
    slot.takeWhenDone([&] { read(slot, betweenParts_); });
    return std::move(slot.outcome);
}

void ListingsAhead::fillAhead() {
    // In bursts, once half the window is free, each thread given a run of neighbouring folders as one
    // task: waking a thread costs more than listing a small folder.
    if (static_cast<qsizetype>(ahead_.size()) > window_ / 2)
        return;
    std::vector<std::shared_ptr<Slot>> toRead;
    while (begun_ < folders_.size() && static_cast<qsizetype>(ahead_.size()) < window_) {
        auto slot = std::make_shared<Slot>();
        slot->index = begun_;
        ahead_.push_back(slot);
        try {
            slot->listing = fileSystem_.folderListing(folders_[begun_++]);
        } catch (const host::HostError& error) {
            slot->outcome.error = error;
            slot->settle();
            continue;
        }
        // One whose driver takes only so many requests at once is read by the walk, at its turn, when
        // no copy of another folder is under way.
        if (slot->listing->readsBesideOthers())
            toRead.push_back(std::move(slot));
    }
    const auto burst = static_cast<qsizetype>(toRead.size());
    const qsizetype perTask = (burst + pool_->threads() - 1) / pool_->threads();
    for (qsizetype from = 0; from < burst; from += perTask) {
        std::vector<std::shared_ptr<Slot>> run(toRead.begin() + from,
                                               toRead.begin() + std::min(from + perTask, burst));
        pool_->submit([run = std::move(run)] {
            // A slot the walk took up meanwhile is passed over; nothing of ListingsAhead is touched, as
            // the walk may have gone.
            for (const std::shared_ptr<Slot>& slot : run)
                if (slot->claim())
                    read(*slot, {});
        });
    }
}

QStringList ListingsAhead::fileNames(qsizetype index) {
    // A lack of memory, on whichever thread it was met, is an error of that folder.
    try {
        return listedNames(index);
    } catch (const std::bad_alloc&) {
        throw host::HostError(host::errorNumberForErrno(ENOMEM), folders_[index]);
    }
}

QStringList ListingsAhead::listedNames(qsizetype index) {
    if (pool_ == nullptr)
        return namesOf(
            fileSystem_.fileEntries(folders_[index], host::ReadOnlyDetail::NotNeeded, betweenParts_));
    // Folders passed over by the walk are let go.
    while (!ahead_.empty() && ahead_.front()->index < index) {
        ahead_.front()->letGo();
        ahead_.pop_front();
    }
    if (ahead_.empty())
        begun_ = std::max(begun_, index);
    fillAhead();
    const std::shared_ptr<Slot> slot = std::move(ahead_.front());
    ahead_.pop_front();
    fillAhead();
    return takeWhenDone(*slot).take();
}

} // namespace engine
