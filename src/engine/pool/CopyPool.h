#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// Threads that make copies beside the thread that walks the folders, started with the pool. A thread
// inherits the priority of the one that made the pool. When the pool ends, the tasks not begun are not
// run, and a thread still inside a task (a copy left waiting on its drive) is left to finish it and
// then ends by itself: whoever gives a task must either wait for it before the pool ends, or let it own
// everything it touches.
class CopyPool {
public:
    // Starts a thread that runs the given work; raises std::system_error where none can be made.
    using ThreadStart = std::function<std::thread(std::function<void()>)>;
    static std::thread startThread(std::function<void()> work) { return std::thread(std::move(work)); }

    // As many threads as can be made, up to threads: a process limit (pids.max, RLIMIT_NPROC) that
    // refuses one leaves fewer, down to none, never an abort.
    explicit CopyPool(int threads, const ThreadStart& start = startThread);
    ~CopyPool();
    CopyPool(const CopyPool&) = delete;
    CopyPool& operator=(const CopyPool&) = delete;

    int threads() const { return static_cast<int>(threads_.size()); }
    // Runs task on one of the threads, after the tasks given before it have begun. A task must not
    // raise.
    void submit(std::function<void()> task);
    // Runs each task on one of the threads, as submit does, all handed over at once: the threads woken
    // for them meet the walking thread at the pool's lock only once.
    void submit(std::vector<std::function<void()>> tasks);

    // How many threads for a process that may keep processors busy: as many, and never fewer than four.
    // A copy waits on the disk and on the file system's locks about as long as it runs: on two
    // processors four threads copied a folder of 10,000 small files in 0.41 s, where two took 0.50 s.
    static int threadsFor(int processors);
    // threadsFor the processors the process may run on (its affinity).
    static int defaultThreads();

private:
    // What the threads share with the pool; a thread left inside a task keeps it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> tasks;
        std::vector<bool> busy; // by thread
        bool ending = false;
    };
    static void work(Shared& shared, std::size_t index);

    std::shared_ptr<Shared> shared_;
    std::vector<std::thread> threads_;
};

} // namespace engine
