#include "host/linux/ProcessLimits.h"

#include <QFile>
#include <QList>

#include <algorithm>
#include <charconv>
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

namespace host {

namespace {

QByteArray readWhole(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The cgroup v2 folder of the process ("0::/user.slice/..."), below /sys/fs/cgroup; empty where none.
QByteArray ownCgroup() {
    for (const QByteArray& line : readWhole(QStringLiteral("/proc/self/cgroup")).split('\n'))
        if (line.startsWith("0::"))
            return line.mid(3).trimmed();
    return QByteArray();
}

} // namespace

int processorsWithinQuota(int allowed, const QByteArray& cpuMax) {
    const QList<QByteArray> fields = cpuMax.simplified().split(' ');
    if (fields.size() != 2 || fields[0] == "max")
        return allowed;
    long long quota = 0;
    long long period = 0;
    const auto parse = [](const QByteArray& text, long long& value) {
        const std::from_chars_result parsed =
            std::from_chars(text.constData(), text.constData() + text.size(), value);
        return parsed.ec == std::errc() && parsed.ptr == text.constData() + text.size() && value > 0;
    };
    if (!parse(fields[0], quota) || !parse(fields[1], period))
        return allowed;
    const long long share = (quota + period - 1) / period; // a part of a processor keeps one busy
    return static_cast<int>(std::clamp<long long>(share, 1, allowed));
}

int usableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    int allowed = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
    allowed = std::max(allowed, 1);
    // Each cgroup on the way up may set a quota of its own.
    QByteArray cgroup = ownCgroup();
    while (!cgroup.isEmpty()) {
        allowed = processorsWithinQuota(allowed, readWhole(QStringLiteral("/sys/fs/cgroup") +
                                                           QString::fromLocal8Bit(cgroup) +
                                                           QStringLiteral("/cpu.max")));
        if (cgroup == "/")
            break;
        const qsizetype cut = cgroup.lastIndexOf('/');
        cgroup = cut <= 0 ? QByteArray("/") : cgroup.left(cut);
    }
    return allowed;
}

void raiseDescriptorLimit() {
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
        ::getrlimit(RLIMIT_NOFILE, &limit);
    }
    // The kernel grows the table of descriptors by doublings, and while threads share it each growth
    // waits for every processor to pass a grace period: a paste whose copies ahead open a few thousand
    // would stall its naming thread several times. Grown once here, before any thread, it never has to.
    constexpr rlim_t descriptorsReserved = 16384;
    const rlim_t reserved = std::min(limit.rlim_cur, descriptorsReserved);
    const int low = reserved > 64 ? ::open("/", O_PATH | O_CLOEXEC) : -1;
    if (low < 0)
        return;
    const int high = ::fcntl(low, F_DUPFD_CLOEXEC, static_cast<int>(reserved - 1));
    if (high >= 0)
        ::close(high);
    ::close(low);
}

} // namespace host
