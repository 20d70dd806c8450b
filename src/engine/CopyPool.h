#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace engine {

// Threads that make copies beside the thread that walks the folders: started with the pool, ended with
// it once every task given to it has run. A thread inherits the priority of the one that made the pool.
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

    // As many threads as the machine has cores, and never fewer than two: one copy reads while another
    // waits on the disk.
    static int defaultThreads();

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool ending_ = false;
    std::vector<std::thread> threads_;
};

} // namespace engine
