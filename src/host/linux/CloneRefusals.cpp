/*
 * Keeps one process-wide set of device pairs behind a mutex; threads that insert the same pair
 * twice leave one entry.
 */
#include "host/linux/CloneRefusals.h"

namespace host {

bool CloneRefusals::contains(std::pair<dev_t, dev_t> devices) {
    const std::lock_guard lock(mutex_);
    return pairs_.contains(devices);
}

void CloneRefusals::insert(std::pair<dev_t, dev_t> devices) {
    const std::lock_guard lock(mutex_);
    pairs_.insert(devices);
}

CloneRefusals& cannotClone() {
    static CloneRefusals refusals;
    return refusals;
}

} // namespace host
