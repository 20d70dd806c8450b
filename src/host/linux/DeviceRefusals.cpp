/*
 * Keeps two separate process-wide sets of device pairs, each with its own mutex, so a pair refused
 * for cloning can still be tried with the kernel's copy.
 */
#include "host/linux/DeviceRefusals.h"

namespace host {

bool DeviceRefusals::contains(std::pair<dev_t, dev_t> devices) {
    const std::lock_guard lock(mutex_);
    return pairs_.contains(devices);
}

void DeviceRefusals::insert(std::pair<dev_t, dev_t> devices) {
    const std::lock_guard lock(mutex_);
    pairs_.insert(devices);
}

DeviceRefusals& cannotClone() {
    static DeviceRefusals refusals;
    return refusals;
}

DeviceRefusals& cannotCopyInKernel() {
    static DeviceRefusals refusals;
    return refusals;
}

} // namespace host
