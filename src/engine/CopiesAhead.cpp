#include "engine/CopiesAhead.h"

#include "host/HostError.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <sys/resource.h>
#include <utility>

namespace engine {

namespace {

// Raised between two slices of a copy that is no longer wanted: the copy is dropped where it stands.
struct CopyDropped {};

// How many copies may be ahead of their turn, for each thread of the pool.
constexpr qsizetype copiesAheadPerThread = 8;

// How many copies ahead the descriptors allow: each holds its source and its draft open (three for a
// moment before its naming), and together they take no more than a fourth of what the process may hold,
// so that a pool of many threads under the usual limit never fails a healthy file for want of one.
qsizetype copiesTheDescriptorsAllow() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<qsizetype>::max();
    constexpr qsizetype descriptorsPerCopy = 3;
    return std::max<qsizetype>(1, static_cast<qsizetype>(limit.rlim_cur) / 4 / descriptorsPerCopy);
}

// How many copies may be ahead: with a bound, one fewer than it, as the calling thread makes or names one
// meanwhile; never more than the descriptors allow.
qsizetype windowFor(const CopyPool* pool, int atOnce) {
    if (pool == nullptr)
        return 0;
    const qsizetype byThreads = std::min(copiesAheadPerThread * pool->threads(), copiesTheDescriptorsAllow());
    return atOnce > 0 ? std::min<qsizetype>(atOnce - 1, byThreads) : byThreads;
}

} // namespace

struct CopiesAhead::Slot {
    const QString* name = nullptr;
    // A thread has taken it up. Kept in the slot, not under the lock of CopiesAhead: a task of the pool
    // may come to a slot long after the calling thread made it itself and went on.
    std::atomic<bool> claimed = false;
    // Set once the outcome is written, which it publishes; the slot, not CopiesAhead, holds it, so the
    // task may still tell of it after the calling thread went on.
    std::atomic<bool> done = false;
    TaskOutcome<Made> outcome;
};

CopiesAhead::CopiesAhead(host::FolderCopies& copies, CopyPool* pool, QStringList names, bool onlyWhereNeeded,
                         int timeTick, int atOnce, std::function<void()> insideFile)
    : copies_(copies)
    , pool_(atOnce == 1 ? nullptr : pool)
    , names_(std::move(names))
    , onlyWhereNeeded_(onlyWhereNeeded)
    , timeTick_(timeTick)
    , insideFile_(std::move(insideFile))
    , window_(windowFor(pool_, atOnce)) {
    // The looks ahead would go beside the copies: on a bounded drive each copy's task makes its own.
    if (pool_ != nullptr && onlyWhereNeeded && atOnce == 0)
        looks_.emplace(copies, *pool_, names_, timeTick);
}

CopiesAhead::~CopiesAhead() {
    dropping_.store(true);
    // Every copy made ahead is dropped here, while the folders it lies in are still held.
    for (const std::shared_ptr<Slot>& slot : ahead_)
        takeWhenDone(*slot);
}

CopiesAhead::Made CopiesAhead::make(const QString& name, const std::function<void()>& betweenSlices) {
    if (onlyWhereNeeded_ && !looks_ && !copies_.isNeeded(name, timeTick_))
        return nullptr;
    return copies_.prepare(name, betweenSlices);
}

bool CopiesAhead::claim(Slot& slot) {
    return !slot.claimed.exchange(true);
}

void CopiesAhead::run(Slot& slot) {
    auto made = TaskOutcome<Made>::of([&]() -> Made {
        try {
            if (!dropping_.load())
                return make(*slot.name, [this] {
                    if (dropping_.load())
                        throw CopyDropped();
                });
        } catch (const CopyDropped&) {
        }
        return nullptr;
    });
    slot.outcome = std::move(made);
    // From here on the calling thread may take the outcome and go: nothing of CopiesAhead is touched.
    slot.done.store(true, std::memory_order_release);
    slot.done.notify_one();
}

TaskOutcome<CopiesAhead::Made> CopiesAhead::takeWhenDone(Slot& slot) {
    // Its turn has come: rather than wait for a thread of the pool to take it up, it is made here.
    if (claim(slot))
        run(slot);
    slot.done.wait(false, std::memory_order_acquire);
    return std::move(slot.outcome);
}

void CopiesAhead::fillAhead() {
    // Filled in bursts, once half the window is free: a thread of the pool woken for a burst takes its
    // copies one after another, where a copy handed out alone would wake a sleeping thread for each
    // file, and a switch of threads costs about as much as a small copy.
    if (begun_ - handedOut_ > window_ / 2)
        return;
    while (begun_ < names_.size() && begun_ - handedOut_ < window_) {
        auto slot = std::make_shared<Slot>();
        slot->name = &names_[begun_++];
        ahead_.push_back(slot);
        if (looks_) {
            const LooksAhead::Answer look = looks_->answer(begun_ - 1);
            // A look that failed ends the run at this file's turn, as its copy would.
            if (look.failed())
                slot->outcome.failAs(look);
            if (look.failed() || !look.made) {
                slot->claimed.store(true);
                slot->done.store(true);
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
    return takeWhenDone(*slot).take();
}

} // namespace engine
