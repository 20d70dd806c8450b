#include "engine/pool/CopyPool.h"

#include <QThread>

#include <algorithm>
#include <system_error>
#include <utility>

namespace engine {

CopyPool::CopyPool(int threads, const ThreadStart& start)
    : shared_(std::make_shared<Shared>()) {
    const auto count = static_cast<std::size_t>(std::max(threads, 1));
    shared_->busy.assign(count, false);
    threads_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        try {
            threads_.push_back(start([shared = shared_, i] { work(*shared, i); }));
        } catch (const std::system_error&) {
            // The machine would not give another: the threads made so far do the work.
            break;
        }
    }
}

CopyPool::~CopyPool() {
    std::deque<std::function<void()>> notBegun;
    std::vector<bool> busy;
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
        notBegun.swap(shared_->tasks);
        busy = shared_->busy;
    }
    shared_->wake.notify_all();
    // A thread that was idle ends at once; one inside a task may wait on a drive that does not answer,
    // and the run does not wait with it.
    for (std::size_t i = 0; i < threads_.size(); ++i) {
        if (busy[i])
            threads_[i].detach();
        else
            threads_[i].join();
    }
}

void CopyPool::submit(std::function<void()> task) {
    {
        const std::lock_guard lock(shared_->mutex);
        shared_->tasks.push_back(std::move(task));
    }
    shared_->wake.notify_one();
}

void CopyPool::submit(std::vector<std::function<void()>> tasks) {
    if (tasks.empty())
        return;
    {
        const std::lock_guard lock(shared_->mutex);
        for (std::function<void()>& task : tasks)
            shared_->tasks.push_back(std::move(task));
    }
    // One thread is woken here; each thread that takes a task and finds more wakes the next one, so the
    // walking thread pays for one wake-up however many tasks it gives: a wake-up costs the waker more
    // than a look at a file does.
    shared_->wake.notify_one();
}

int CopyPool::threadsFor(int processors) {
    constexpr int fewestThreads = 4;
    return std::max(fewestThreads, processors);
}

int CopyPool::defaultThreads() {
    return threadsFor(QThread::idealThreadCount());
}

void CopyPool::work(Shared& shared, std::size_t index) {
    for (;;) {
        std::function<void()> task;
        bool more = false;
        {
            std::unique_lock lock(shared.mutex);
            shared.busy[index] = false;
            shared.wake.wait(lock, [&] { return shared.ending || !shared.tasks.empty(); });
            if (shared.ending)
                return;
            task = std::move(shared.tasks.front());
            shared.tasks.pop_front();
            shared.busy[index] = true;
            more = !shared.tasks.empty();
        }
        if (more)
            shared.wake.notify_one();
        task();
    }
}

} // namespace engine
