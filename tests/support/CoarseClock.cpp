/*
 * Reads the kernel's coarse clock and waits for it to enter a new second: a sleep on the precise
 * clock up to the boundary, then short polls until the coarse clock has caught up.
 */
#include "support/CoarseClock.h"

#include <cerrno>

namespace testing {

time_t coarseSecond() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return now.tv_sec;
}

time_t waitForFreshSecond() {
    struct timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    const struct timespec next { now.tv_sec + 1, 0 };
    // The deadline is absolute, so a sleep broken off by a signal resumes without growing longer.
    while (clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &next, nullptr) == EINTR) {
    }
    // The coarse clock may still show the old second here; it is asked again every 0.2 ms.
    while (coarseSecond() < next.tv_sec) {
        const struct timespec step { 0, 200000 };
        nanosleep(&step, nullptr);
    }
    return coarseSecond();
}

time_t waitForFreshOddSecond() {
    time_t second = waitForFreshSecond();
    while (second % 2 == 0)
        second = waitForFreshSecond();
    return second;
}

} // namespace testing
