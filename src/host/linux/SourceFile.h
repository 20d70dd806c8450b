#pragma once

#include "host/linux/Fd.h"
#include "host/linux/FileCopy.h"

#include <ctime>
#include <functional>
#include <sys/stat.h>

namespace host {

// The same version of the same file: nothing written to it, nothing replaced.
bool sameVersion(const struct stat& a, const struct stat& b);

// Opens the source for reading without ever blocking or touching a device: its type is checked on a
// descriptor that does not open the file itself, and only a regular file is then opened through it.
CopyFailure openSource(const NativePlace& source, Fd& in, struct stat& st);

// Times compare within a tick (a second, two on FAT), so a file changed again within the tick of its
// copy would look unchanged to every later "only where needed". A source whose time lies in the tick
// that is still running is therefore copied only once that tick is over, by the coarser of the source's
// and the target's ticks: any later change then shows.
// The window is kept alive meanwhile: whileWaiting runs every few milliseconds.
void waitUntilTimeIsPast(int fd, const struct timespec& mtime, int targetTimeTick,
                         const std::function<void()>& whileWaiting);

// A change of a file shows in its length a moment before it shows in its times: a truncation frees the
// blocks between the two, which takes a while for a large file. A version whose length differs from the
// one an earlier attempt saw while both its times are still that version's is no version yet: it is
// waited for, a bounded while, until its times follow. False where they never did.
bool waitUntilSettled(int fd, struct stat& st, const struct stat& changedFrom);

} // namespace host
