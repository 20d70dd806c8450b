#pragma once

// The kernel's coarse clock, the one file times come from. It lags the precise clock by up to a tick
// of the kernel, a few milliseconds, more on a busy processor: a test that wants a file made early in
// a second follows this clock, not the precise one.

#include <ctime>

namespace testing {

// The current second on the coarse clock.
time_t coarseSecond();
// Waits until the coarse clock has just begun a new second, and returns it: the next few steps share
// that second, and the file times they make show it.
time_t waitForFreshSecond();
// The same, for a second that is odd: FAT gives a file made then the even second before.
time_t waitForFreshOddSecond();

} // namespace testing
