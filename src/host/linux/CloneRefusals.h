#pragma once

#include <mutex>
#include <set>
#include <sys/types.h>
#include <utility>

namespace host {

// Source and target devices between which a clone failed: not asked again, by any copy of the process.
// Copies on several threads share it, hence the lock.
class CloneRefusals {
public:
    bool contains(std::pair<dev_t, dev_t> devices);
    void insert(std::pair<dev_t, dev_t> devices);

private:
    std::mutex mutex_;
    std::set<std::pair<dev_t, dev_t>> pairs_;
};

// The refusals of the process, shared by all its copies.
CloneRefusals& cannotClone();

} // namespace host
