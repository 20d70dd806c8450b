#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace testing {

// Holds a job's thread at one point until the test lets it go: a drive whose one call takes as long as
// the test wants. Safe to use from both threads.
class Gate {
public:
    // On the held thread: waits until opened (at once when it already is).
    void pass() {
        std::unique_lock lock(mutex_);
        reached_ = true;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool reached() const {
        const std::lock_guard lock(mutex_);
        return reached_;
    }
    void open() {
        const std::lock_guard lock(mutex_);
        open_ = true;
        changed_.notify_all();
    }
    bool isOpen() const {
        const std::lock_guard lock(mutex_);
        return open_;
    }
    // Gives whether the gate was opened within limit.
    bool waitUntilOpened(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return open_; });
    }
    // Gives whether the held thread came to the gate within limit.
    bool waitUntilReached(std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [this] { return reached_; });
    }
    // Opened at the end of a test whatever happened, so no thread stays held.
    ~Gate() { open(); }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool reached_ = false;
    bool open_ = false;
};

} // namespace testing
