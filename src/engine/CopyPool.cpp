#include "engine/CopyPool.h"

#include <QThread>

#include <algorithm>
#include <system_error>
#include <utility>

namespace engine {

CopyPool::CopyPool(int threads, const ThreadStart& start) {
    threads_.reserve(static_cast<size_t>(std::max(threads, 1)));
    for (int i = 0; i < std::max(threads, 1); ++i) {
        try {
            threads_.push_back(start([this] { work(); }));
        } catch (const std::system_error&) {
            // The machine would not give another: the threads made so far do the work.
            break;
        }
    }
}

CopyPool::~CopyPool() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    for (std::thread& thread : threads_)
        thread.join();
}

void CopyPool::submit(std::function<void()> task) {
    {
        const std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

int CopyPool::defaultThreads() {
    // The processors the process may run on (its affinity), not all the machine has.
    return std::max(2, QThread::idealThreadCount());
}

void CopyPool::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return ending_ || !tasks_.empty(); });
            // Ending alone stops no thread: with three tasks still queued the wait returns at once
            // and they are taken first.
            if (tasks_.empty())
                return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

} // namespace engine
