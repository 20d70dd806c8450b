#include "engine/pool/CopiesAhead.h"

#include "host/HostError.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <mutex>
#include <sys/resource.h>
#include <utility>
#include <vector>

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

// How many copies of a folder ahead one thread takes up together: few enough that the threads come back
// to the pool's queue, which holds the folders' copies in the walk's order, every millisecond or so,
// so that a folder whose turn has come is never left to the one thread that took up all of it.
constexpr qsizetype copiesPerRunAhead = 16;

// How many named copies are let go together on a thread of the pool.
constexpr std::size_t copiesReleasedTogether = 64;

// How many copies ahead, for each thread of the pool, the folders of a tree may hold together: enough
// for each thread to make a whole small folder of its own while the folders before it are named.
constexpr qsizetype treeCopiesAheadPerThread = 128;

} // namespace

// What the copies of the folder share with the threads that make them. A thread left waiting on its
// drive keeps it, and with it the folder's copies, until it comes back.
struct CopiesAhead::Shared {
    Shared(std::shared_ptr<host::FolderCopies> folderCopies, CopyProgress& shownTo, bool looksInTask,
           int tick)
        : copies(std::move(folderCopies))
        , lookInTask(looksInTask)
        , timeTick(tick)
        , progress(&shownTo) {}

    // Whether the copy of file index may still take its name; where it may and moved says so, the
    // bytes it moved are told.
    bool wanted(qsizetype index, bool moved) {
        if (index >= neverNamedFrom.load(std::memory_order_acquire))
            return false;
        const std::lock_guard lock(mutex);
        if (progress == nullptr)
            return false;
        // The file in flight finishes whatever is pressed; those after it are not begun.
        if (index > inFlight.load(std::memory_order_acquire) && progress->stopPending())
            return false;
        if (moved)
            progress->fileMoved();
        return true;
    }
    // The files after index will never take their names: the run ends at index at the latest.
    void failedAt(qsizetype index) {
        qsizetype known = neverNamedFrom.load(std::memory_order_relaxed);
        while (index + 1 < known && !neverNamedFrom.compare_exchange_weak(known, index + 1)) {
        }
    }
    // The folder is done with: no copy of it is wanted any more, and progress may go.
    void letGo() {
        neverNamedFrom.store(0, std::memory_order_release);
        const std::lock_guard lock(mutex);
        progress = nullptr;
    }

    const std::shared_ptr<host::FolderCopies> copies;
    // Only where needed, where no looks are made ahead (a drive that takes only so many requests at
    // once): each copy's task makes its own look first.
    const bool lookInTask;
    const int timeTick;
    std::atomic<qsizetype> inFlight{-1}; // the file whose turn it is, or the last one handed out
    std::atomic<qsizetype> neverNamedFrom{std::numeric_limits<qsizetype>::max()};

private:
    std::mutex mutex; // holds progress while it is asked
    CopyProgress* progress;
};

// Named copies let go together on a thread of the pool. The folder's copies are held until they are
// gone: a prepared copy goes before the folder copies it came from.
struct CopiesAhead::Released {
    std::shared_ptr<Shared> shared;
    std::vector<Made> copies; // declared after shared, so destroyed before it
};

// The slot, not CopiesAhead, holds the outcome, so the task may still tell of it after the calling
// thread went on.
struct CopiesAhead::Slot : TaskSlot {
    // First, so that the copy made goes before the folder's copies it came from.
    std::shared_ptr<Shared> shared;
    qsizetype index = 0;
    QString name;
    // Not made, as it was not wanted when its thread came to it.
    bool dropped = false;
    TaskOutcome<Made> outcome;
};

CopiesAhead::CopiesAhead(std::shared_ptr<host::FolderCopies> copies, CopyPool* pool, QStringList names,
                         bool onlyWhereNeeded, int timeTick, int atOnce, CopyProgress& progress,
                         AheadBudget* budget, int folderIndex)
    : shared_(std::make_shared<Shared>(std::move(copies), progress, onlyWhereNeeded && atOnce > 0, timeTick))
    , pool_(atOnce == 1 ? nullptr : pool)
    , names_(std::move(names))
    , onlyWhereNeeded_(onlyWhereNeeded)
    , timeTick_(timeTick)
    , atOnce_(atOnce)
    , progress_(progress)
    , window_(windowFor(pool_, atOnce))
    , budget_(pool_ != nullptr ? budget : nullptr)
    , room_(budget_ != nullptr ? &budget_->room() : &ownRoom_)
    , roomKeyBase_(static_cast<qint64>(folderIndex) << 32) {
    if (pool_ == nullptr)
        return;
    progress_.copiesAheadHeld(true);
    // The looks ahead would go beside the copies: on a bounded drive each copy's task makes its own.
    if (atOnce == 0)
        looks_.emplace(*shared_->copies, *pool_, names_, onlyWhereNeeded, timeTick);
}

CopiesAhead::~CopiesAhead() {
    if (pool_ == nullptr)
        return;
    shared_->letGo();
    if (budget_ != nullptr)
        budget_->giveBack(begun_ - handedOut_);
    for (const std::shared_ptr<Slot>& slot : ahead_) {
        // Not begun: never made. Made: dropped here, while the folders it lies in are still held.
        // Under way: its thread drops it when it comes back.
        if (!slot->claim() && slot->isDone())
            slot->outcome = {};
    }
    looks_.reset();
    progress_.copiesAheadHeld(false);
}

void CopiesAhead::run(Slot& slot) {
    Shared& shared = *slot.shared;
    bool dropped = false;
    auto made = TaskOutcome<Made>::of([&]() -> Made {
        try {
            if (!shared.wanted(slot.index, false)) {
                dropped = true;
                return nullptr;
            }
            if (shared.lookInTask && !shared.copies->isNeeded(slot.name, shared.timeTick))
                return nullptr;
            Made copy = shared.copies->prepare(slot.name, [&] {
                if (!shared.wanted(slot.index, true))
                    throw CopyDropped();
            });
            // Made while it stopped being wanted: dropped by the thread that made it, as the folder may
            // have gone on meanwhile.
            if (!shared.wanted(slot.index, false)) {
                dropped = true;
                return nullptr;
            }
            return copy;
        } catch (const CopyDropped&) {
            dropped = true;
        }
        return nullptr;
    });
    if (!dropped && (made.error || made.outOfMemory || made.fault))
        shared.failedAt(slot.index);
    slot.dropped = dropped;
    slot.outcome = std::move(made);
    // From here on the calling thread may take the outcome and go: nothing but the slot is touched.
    slot.finish();
}

TaskOutcome<CopiesAhead::Made> CopiesAhead::takeWhenDone(Slot& slot) {
    // Its turn has come: rather than wait for a thread of the pool to take it up, it is made here.
    slot.takeWhenDone([&] { run(slot); });
    // Dropped for a Stop pressed just as its turn came, after the run had last asked for Stop: it is
    // the file in flight, and is made after all.
    if (slot.dropped) {
        slot.reopen();
        run(slot);
    }
    return std::move(slot.outcome);
}

const LooksAhead::Answer* CopiesAhead::lookAtNext() {
    if (!nextLook_) {
        if (looks_ && turnCame_) {
            nextLook_ = looks_->answer(begun_);
        } else if (looks_) {
            // A folder ahead waits for no thread of the pool: the walk goes on, and asks again after its
            // next file.
            std::optional<LooksAhead::Answer> found = looks_->answerIfFound(begun_);
            if (!found)
                return nullptr;
            nextLook_ = std::move(*found);
        } else {
            // Only the length: only where needed, the copy's task looks at the target itself.
            nextLook_ = LooksAhead::Answer::of([this] {
                FileLook look;
                look.length = shared_->copies->sourceLength(names_[begun_]);
                return look;
            });
        }
    }
    return &*nextLook_;
}

qsizetype CopiesAhead::treeBudgetFor(const CopyPool& pool) {
    // The current folder may fill its own window whatever the others hold: the budget leaves room for it.
    const qsizetype window = windowFor(&pool, 0);
    return std::max<qsizetype>(
        0, std::min(treeCopiesAheadPerThread * pool.threads(), copiesTheDescriptorsAllow() - window));
}

bool CopiesAhead::mayBeginAhead() const {
    if (begun_ - handedOut_ >= window_)
        return false;
    // The folder being named is never held up by those after it.
    return budget_ == nullptr || turnCame_ || budget_->hasRoom();
}

void CopiesAhead::beginAhead() {
    if (pool_ != nullptr)
        fillAhead(RoomAhead::Begin::WhereItFits);
}

void CopiesAhead::fillAhead(RoomAhead::Begin first) {
    // Filled in bursts, once half the window is free: a thread of the pool woken for a burst takes its
    // copies one after another, where a copy handed out alone would wake a sleeping thread for each
    // file, and a switch of threads costs about as much as a small copy.
    if (begun_ - handedOut_ > window_ / 2)
        return;
    std::vector<std::shared_ptr<Slot>> begun;
    for (RoomAhead::Begin how = first; begun_ < names_.size() && mayBeginAhead();
         how = RoomAhead::Begin::WhereItFits) {
        const LooksAhead::Answer* found = lookAtNext();
        if (found == nullptr)
            break;
        const LooksAhead::Answer& look = *found;
        const bool copied = !look.failed() && look.made.needed;
        // A file that does not fit beside the copies before it waits, and the files after it with it.
        if (copied && !room_->take(roomKey(begun_), look.made.length, how, *shared_->copies))
            break;
        auto slot = std::make_shared<Slot>();
        slot->shared = shared_;
        slot->index = begun_;
        slot->name = names_[begun_++];
        ahead_.push_back(slot);
        if (budget_ != nullptr)
            budget_->take();
        if (!copied) {
            // A look that failed ends the run at this file's turn, as its copy would.
            if (look.failed()) {
                slot->outcome.failAs(look);
                shared_->failedAt(slot->index);
            }
            slot->settle();
            nextLook_.reset();
            continue;
        }
        nextLook_.reset();
        begun.push_back(std::move(slot));
    }
    submitInRuns(std::move(begun));
}

void CopiesAhead::submitInRuns(std::vector<std::shared_ptr<Slot>> begun) {
    // The folder being named gives each copy to whichever thread is free, so that a file slow to copy
    // holds up none after it; a folder ahead gives each burst to one thread, which writes there alone
    // while the other threads write into other folders: the file system makes the files of one folder
    // one at a time.
    const auto burst = static_cast<qsizetype>(begun.size());
    const qsizetype perTask = turnCame_ ? 1 : std::min(burst, copiesPerRunAhead);
    std::vector<std::function<void()>> tasks;
    for (qsizetype from = 0; from < burst; from += perTask) {
        std::vector<std::shared_ptr<Slot>> together(begun.begin() + from,
                                                    begun.begin() + std::min(from + perTask, burst));
        tasks.emplace_back([together = std::move(together)] {
            // A slot the calling thread made meanwhile is passed over; nothing of CopiesAhead is
            // touched, as the folder may have gone on.
            for (const std::shared_ptr<Slot>& slot : together)
                if (slot->claim())
                    run(*slot);
        });
    }
    pool_->submit(std::move(tasks));
}

void CopiesAhead::spreadWhatIsLeft() {
    // Still queued in the run of one thread, they are given to every thread besides: whichever comes
    // first makes each.
    std::vector<std::shared_ptr<Slot>> left;
    for (const std::shared_ptr<Slot>& slot : ahead_)
        if (!slot->isClaimed())
            left.push_back(slot);
    submitInRuns(std::move(left));
}

void CopiesAhead::release(std::unique_ptr<host::PreparedCopy> named) {
    if (pool_ == nullptr)
        return;
    named_.push_back(std::move(named));
    if (named_.size() < copiesReleasedTogether)
        return;
    auto released = std::make_shared<Released>();
    released->shared = shared_;
    released->copies.swap(named_);
    pool_->submit([released] { released->copies.clear(); });
}

std::unique_ptr<host::PreparedCopy> CopiesAhead::next() {
    if (pool_ == nullptr) {
        const QString& name = names_[handedOut_++];
        if (onlyWhereNeeded_ && !shared_->copies->isNeeded(name, timeTick_))
            return nullptr;
        return shared_->copies->prepare(name, [this] { progress_.insideFile(); });
    }
    // The file handed out before has its name by now, as have the files of the folders before this
    // one: their room is the drive's to count.
    room_->letGoBefore(roomKey(handedOut_));
    if (!std::exchange(turnCame_, true))
        spreadWhatIsLeft();
    fillAhead(ahead_.empty() ? RoomAhead::Begin::AtItsTurn : RoomAhead::Begin::WhereItFits);
    const std::shared_ptr<Slot> slot = std::move(ahead_.front());
    ahead_.pop_front();
    shared_->inFlight.store(handedOut_++, std::memory_order_release);
    if (budget_ != nullptr)
        budget_->giveBack(1);
    // The next one begins before this one is waited for.
    fillAhead(RoomAhead::Begin::WhereItFits);
    return takeWhenDone(*slot).take();
}

} // namespace engine
