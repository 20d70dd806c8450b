#pragma once

#include <atomic>
#include <utility>

namespace engine {

// One piece of work the pool may do ahead of its turn, and the thread whose turn it is may do itself:
// whichever takes it up first makes it, and the other leaves it be. What it made is written into the
// slot before finish, which publishes it to the thread that waits; that thread reads it only once it
// has waited. The flags live in the slot, not in its owner: a task of the pool may come to a slot long
// after its owner made the work itself and went on.
class TaskSlot {
public:
    // Whether the calling thread is the first to take the work up; from then on it is the caller's.
    bool claim() { return !claimed_.exchange(true); }
    // Whether some thread has taken it up; only a hint, for choosing what to hand out again.
    bool isClaimed() const { return claimed_.load(std::memory_order_relaxed); }
    // What it made is written: published to the waiting thread, which is woken.
    void finish() {
        done_.store(true, std::memory_order_release);
        done_.notify_one();
    }
    // Done without being handed to anyone: what it holds was found at once, before any thread saw it.
    void settle() {
        claimed_.store(true);
        done_.store(true);
    }
    // Whether what it made is written, and may be read.
    bool isDone() const { return done_.load(std::memory_order_acquire); }
    // At its turn: makes the work here unless a thread of the pool took it up, then waits until it is
    // done; what it made may be read after.
    template <typename Work> void takeWhenDone(Work&& work) {
        if (claim())
            std::forward<Work>(work)();
        waitUntilDone();
    }
    // Lets the work go unmade unless a thread of the pool is making it, then waits until that is done.
    void letGo() {
        if (!claim())
            waitUntilDone();
    }
    // Taken up again by the thread that waited, which makes it once more and finishes it again.
    void reopen() { done_.store(false, std::memory_order_relaxed); }

private:
    void waitUntilDone() const { done_.wait(false, std::memory_order_acquire); }

    std::atomic<bool> claimed_ = false;
    std::atomic<bool> done_ = false;
};

} // namespace engine
