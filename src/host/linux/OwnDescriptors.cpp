#include "host/linux/OwnDescriptors.h"

#include <atomic>
#include <charconv>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace host {

namespace {

std::atomic<int> heldFolder{-1};

// A child made by fork holds the parent's folder, which lists the parent's descriptors: opened through
// it, a number could lead to any file of the parent's, a device among them. The child opens its own.
void forgetInChild() {
    const int fd = heldFolder.exchange(-1);
    if (fd >= 0)
        ::close(fd);
}

} // namespace

int ownDescriptorFolder() {
    const int held = heldFolder.load();
    if (held >= 0)
        return held;
    static const bool forgottenInChildren = ::pthread_atfork(nullptr, nullptr, forgetInChild) == 0;
    (void)forgottenInChildren;
    const int opened = ::open("/proc/self/fd", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (opened < 0)
        return -1;
    int expected = -1;
    if (heldFolder.compare_exchange_strong(expected, opened))
        return opened;
    ::close(opened); // another thread held one first
    return expected;
}

DescriptorName::DescriptorName(int fd) {
    *std::to_chars(text_.begin(), text_.end() - 1, fd).ptr = '\0';
}

} // namespace host
