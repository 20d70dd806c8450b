#include "engine/CopiesAhead.h"

#include "host/HostError.h"

#include <atomic>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

namespace {

// Raised between two slices of a copy that is no longer wanted: the copy is dropped where it stands.
struct CopyDropped {};

} // namespace

// What a task made of one file: its copy, or the error that ended it. What crosses to the walking
// thread is a copy of the error, never the thrown object itself, which the task's thread lets go.
struct CopiesAhead::Outcome {
    Made copy;
    std::optional<host::HostError> error;
    bool outOfMemory = false;
    std::optional<std::string> fault; // what an unforeseen exception said
};

struct CopiesAhead::Slot {
    const QString* name = nullptr;
    // A thread has taken it up. Kept in the slot, not under the lock of CopiesAhead: a task of the pool
    // may come to a slot long after the calling thread made it itself and went on.
    std::atomic<bool> claimed = false;
    bool done = false; // under the lock, as the outcome
    Outcome outcome;
};

CopiesAhead::CopiesAhead(host::FolderCopies& copies, CopyPool* pool, QStringList names, bool onlyWhereNeeded,
                         int timeTick, std::function<void()> insideFile)
    : copies_(copies)
    , pool_(pool)
    , names_(std::move(names))
    , onlyWhereNeeded_(onlyWhereNeeded)
    , timeTick_(timeTick)
    , insideFile_(std::move(insideFile))
    , window_(pool != nullptr ? 2 * pool->threads() : 0) {}

CopiesAhead::~CopiesAhead() {
    dropping_.store(true);
    // Every copy made ahead is dropped here, while the folders it lies in are still held.
    for (const std::shared_ptr<Slot>& slot : ahead_)
        takeWhenDone(*slot);
}

CopiesAhead::Made CopiesAhead::make(const QString& name, const std::function<void()>& betweenSlices) {
    if (onlyWhereNeeded_ && !copies_.isNeeded(name, timeTick_))
        return nullptr;
    return copies_.prepare(name, betweenSlices);
}

bool CopiesAhead::claim(Slot& slot) {
    return !slot.claimed.exchange(true);
}

void CopiesAhead::run(Slot& slot) {
    Outcome made;
    try {
        if (!dropping_.load())
            made.copy = copies_.prepare(*slot.name, [this] {
                if (dropping_.load())
                    throw CopyDropped();
            });
    } catch (const CopyDropped&) {
        made.copy.reset();
    } catch (const host::HostError& error) {
        made.error = error;
    } catch (const std::bad_alloc&) {
        made.outOfMemory = true;
    } catch (const std::exception& unforeseen) {
        made.fault = unforeseen.what();
    } catch (...) {
        made.fault = "an exception of unknown type";
    }
    const std::lock_guard lock(mutex_);
    slot.outcome = std::move(made);
    slot.done = true;
    // Told under the lock: once it is let go, this task touches nothing of this object again.
    doneOne_.notify_all();
}

CopiesAhead::Outcome CopiesAhead::takeWhenDone(Slot& slot) {
    // Its turn has come: rather than wait for a thread of the pool to take it up, it is made here.
    if (claim(slot))
        run(slot);
    std::unique_lock lock(mutex_);
    doneOne_.wait(lock, [&slot] { return slot.done; });
    return std::move(slot.outcome);
}

void CopiesAhead::fillAhead() {
    while (begun_ < names_.size() && begun_ - handedOut_ < window_) {
        auto slot = std::make_shared<Slot>();
        slot->name = &names_[begun_++];
        ahead_.push_back(slot);
        if (onlyWhereNeeded_) {
            // Looked at here, before any thread has the slot: an answer that needs no copy is done.
            bool needed = false;
            try {
                needed = copies_.isNeeded(*slot->name, timeTick_);
            } catch (const host::HostError& error) {
                slot->outcome.error = error;
            }
            if (!needed) {
                slot->claimed.store(true);
                slot->done = true;
                continue;
            }
        }
        pool_->submit([this, slot] {
            if (claim(*slot))
                run(*slot);
        });
    }
}

std::unique_ptr<host::PreparedCopy> CopiesAhead::next() {
    if (pool_ == nullptr)
        return make(names_[handedOut_++], insideFile_);
    fillAhead();
    const std::shared_ptr<Slot> slot = std::move(ahead_.front());
    ahead_.pop_front();
    ++handedOut_;
    // The next one begins before this one is waited for.
    fillAhead();
    Outcome taken = takeWhenDone(*slot);
    if (taken.error)
        throw *taken.error;
    if (taken.outOfMemory)
        throw std::bad_alloc();
    if (taken.fault)
        throw std::runtime_error(*taken.fault);
    return std::move(taken.copy);
}

} // namespace engine
