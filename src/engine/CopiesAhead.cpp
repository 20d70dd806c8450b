#include "engine/CopiesAhead.h"

#include "host/HostError.h"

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
struct CopiesAhead::Slot {
    bool done = false;
    Made copy;
    std::optional<host::HostError> error;
    bool outOfMemory = false;
    std::optional<std::string> fault; // what an unforeseen exception said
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

void CopiesAhead::run(const QString& name, Slot& slot) {
    Slot made;
    try {
        if (!dropping_.load())
            made.copy = make(name, [this] {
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
    slot.copy = std::move(made.copy);
    slot.error = std::move(made.error);
    slot.outOfMemory = made.outOfMemory;
    slot.fault = std::move(made.fault);
    slot.done = true;
    // Told under the lock: once it is let go, this task touches nothing of this object again.
    doneOne_.notify_all();
}

CopiesAhead::Slot CopiesAhead::takeWhenDone(Slot& slot) {
    std::unique_lock lock(mutex_);
    doneOne_.wait(lock, [&slot] { return slot.done; });
    Slot taken;
    taken.copy = std::move(slot.copy);
    taken.error = std::move(slot.error);
    taken.outOfMemory = slot.outOfMemory;
    taken.fault = std::move(slot.fault);
    return taken;
}

void CopiesAhead::fillAhead() {
    while (begun_ < names_.size() && begun_ - handedOut_ < window_) {
        auto slot = std::make_shared<Slot>();
        ahead_.push_back(slot);
        const QString& name = names_[begun_++];
        pool_->submit([this, &name, slot] { run(name, *slot); });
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
    Slot taken = takeWhenDone(*slot);
    if (taken.error)
        throw *taken.error;
    if (taken.outOfMemory)
        throw std::bad_alloc();
    if (taken.fault)
        throw std::runtime_error(*taken.fault);
    return std::move(taken.copy);
}

} // namespace engine
