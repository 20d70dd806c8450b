#include "host/linux/SourceFile.h"

#include "host/linux/CopyFailures.h"
#include "host/linux/OwnDescriptors.h"
#include "host/linux/TargetTraits.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

using Kind = CopyFailure::Kind;

bool sameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

} // namespace

bool sameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

CopyFailure openSource(const NativePlace& source, Fd& in, struct stat& st) {
    const Fd looked(::openat(source.folder, source.name.constData(), O_PATH | O_CLOEXEC));
    if (looked.get() < 0 || ::fstat(looked.get(), &st) != 0)
        return sourceFailure(errno);
    if (!S_ISREG(st.st_mode))
        return failure(Kind::NotRegularFile);
    // Opened through the descriptor, it is the very file that was looked at.
    constexpr int readFlags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (const int descriptors = ownDescriptorFolder(); descriptors >= 0) {
        in.reset(::openat(descriptors, DescriptorName(looked.get()).text(), readFlags));
        if (in.get() >= 0)
            return {};
        if (errno != ENOENT)
            return sourceFailure(errno);
    }
    // No /proc: open the name again, and make sure it is still the file that was looked at.
    in.reset(::openat(source.folder, source.name.constData(), readFlags));
    struct stat again {};
    if (in.get() < 0 || ::fstat(in.get(), &again) != 0)
        return sourceFailure(errno);
    if (!S_ISREG(again.st_mode) || again.st_ino != st.st_ino || again.st_dev != st.st_dev)
        return failure(Kind::NotRegularFile);
    st = again;
    return {};
}

void waitUntilTimeIsPast(int fd, const struct timespec& mtime, int targetTimeTick,
                         const std::function<void()>& whileWaiting) {
    // File times come from the kernel's coarse clock, which may lag the precise one by a few
    // milliseconds: the tick is over only when the coarse clock has left it too.
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    constexpr time_t longestTick = 2;
    if (now.tv_sec >= mtime.tv_sec + longestTick)
        return; // past on every file system: the common case costs no further look
    const time_t tick = std::max<time_t>(sourceTimeTick(fd), targetTimeTick);
    const time_t over = mtime.tv_sec - mtime.tv_sec % tick + tick;
    // A time far in the future (a wrong clock) is no running tick: waiting for it could take hours.
    if (now.tv_sec >= over || mtime.tv_sec > now.tv_sec + tick)
        return;
    constexpr long stepNs = 10000000;
    while (now.tv_sec < over) {
        // In short steps up to the end of the tick, then on in steps until the coarse clock follows.
        struct timespec precise {};
        ::clock_gettime(CLOCK_REALTIME, &precise);
        struct timespec until {
            precise.tv_sec, precise.tv_nsec + stepNs
        };
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec += 1;
            until.tv_nsec -= 1000000000;
        }
        ::clock_nanosleep(CLOCK_REALTIME, TIMER_ABSTIME, &until, nullptr);
        if (whileWaiting)
            whileWaiting();
        ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    }
}

bool waitUntilSettled(int fd, struct stat& st, const struct stat& changedFrom) {
    constexpr int looks = 1000;
    constexpr struct timespec pause { 0, 1000000 };
    for (int look = 0; look < looks; ++look) {
        const bool unsettled = st.st_size != changedFrom.st_size &&
                               sameTime(st.st_mtim, changedFrom.st_mtim) &&
                               sameTime(st.st_ctim, changedFrom.st_ctim);
        if (!unsettled)
            return true;
        ::nanosleep(&pause, nullptr);
        if (::fstat(fd, &st) != 0)
            return false;
    }
    return false;
}

} // namespace host
