#pragma once

#include <mutex>
#include <set>
#include <sys/types.h>
#include <utility>

namespace host {

// Source and target devices between which a way of copying failed for good: not tried again, by any
// copy of the process. Copies on several threads share it, hence the lock.
class DeviceRefusals {
public:
    bool contains(std::pair<dev_t, dev_t> devices);
    void insert(std::pair<dev_t, dev_t> devices);

private:
    std::mutex mutex_;
    std::set<std::pair<dev_t, dev_t>> pairs_;
};

// Where a clone (FICLONE) failed.
DeviceRefusals& cannotClone();
// Where the kernel's copy (copy_file_range) is not offered: most pairs of two file systems.
DeviceRefusals& cannotCopyInKernel();

} // namespace host
