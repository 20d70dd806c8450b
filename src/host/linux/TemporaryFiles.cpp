#include "host/linux/TemporaryFiles.h"

#include "host/linux/InParts.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host {

namespace {

constexpr std::string_view prefix = ".dravelin-";
constexpr std::string_view suffix = ".part";
constexpr size_t digits = 16;

bool isLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// Whether the name in folder still leads to the open file.
bool nameLeadsTo(int folder, const QByteArray& name, int file) {
    struct stat byName {};
    struct stat opened {};
    return ::fstatat(folder, name.constData(), &byName, AT_SYMLINK_NOFOLLOW) == 0 &&
           ::fstat(file, &opened) == 0 && byName.st_dev == opened.st_dev && byName.st_ino == opened.st_ino;
}

} // namespace

QByteArray temporaryName() {
    // One generator per thread, so copies on several threads draw no shared state; each seeded from
    // the kernel's random source, unpredictable enough that a taken name is rare. Without it, the
    // thread's own id keeps two threads from drawing the same names.
    thread_local std::mt19937_64 random{[] {
        unsigned long long seed = 0;
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != sizeof seed) {
            struct timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            seed = (static_cast<unsigned long long>(::getpid()) << 32) ^
                   static_cast<unsigned long long>(::gettid()) ^ static_cast<unsigned long long>(now.tv_sec) ^
                   (static_cast<unsigned long long>(now.tv_nsec) << 20);
        }
        return seed;
    }()};
    return QByteArray(prefix.data(), qsizetype(prefix.size())) +
           QByteArray::number(quint64(random()), 16).rightJustified(digits, '0') +
           QByteArray(suffix.data(), qsizetype(suffix.size()));
}

bool isTemporaryName(const char* name) {
    const std::string_view text(name);
    if (text.size() != prefix.size() + digits + suffix.size() || !text.starts_with(prefix) ||
        !text.ends_with(suffix))
        return false;
    for (const char c : text.substr(prefix.size(), digits))
        if (!isLowerHexDigit(c))
            return false;
    return true;
}

int lockAsRunning(int file) {
    for (;;) {
        if (::flock(file, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        // A file system without locks: nothing there can hold one either.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
            return 0;
        return errno;
    }
}

int createTemporary(int folder, QByteArray& name, Fd& file) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName();
        file.reset(
            ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, temporaryMode));
        if (file.get() < 0) {
            if (errno == EEXIST)
                continue;
            const int err = errno;
            name.clear();
            return err;
        }
        // Between the making and the lock a sweep may have taken the file: it then holds the lock, or
        // has removed the name. Either way this name is given up for a new one.
        const int lockError = lockAsRunning(file.get());
        if (lockError == EWOULDBLOCK) {
            file.reset();
            continue;
        }
        if (lockError != 0) {
            // Unlocked, the file could be taken for a leftover while it is written: not used.
            ::unlinkat(folder, name.constData(), 0);
            file.reset();
            name.clear();
            return lockError;
        }
        if (nameLeadsTo(folder, name, file.get()))
            return 0;
        file.reset();
    }
    name.clear();
    return EEXIST;
}

void LeftoverSweeper::sweep(int folder, std::pair<dev_t, ino_t> identity, const QByteArray& sourceFolder,
                            const std::function<void()>& betweenParts) {
    if (swept_.contains(identity))
        return;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (dir == nullptr) {
        if (listing >= 0)
            ::close(listing);
        return; // not swept: the next run into the folder tries again
    }
    std::vector<QByteArray> candidates;
    // A folder of 200,000 names takes some 50 ms to read: the window turns meanwhile.
    InParts pacing(betweenParts);
    while (const dirent* entry = ::readdir(dir)) {
        if (isTemporaryName(entry->d_name))
            candidates.emplace_back(entry->d_name);
        pacing.step();
    }
    ::closedir(dir);
    if (candidates.empty()) {
        swept_.insert(identity);
        return;
    }
    // Without the source folder a leftover cannot be told from a file of the user's: none is removed.
    const Fd source(::open(sourceFolder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (source.get() < 0)
        return;
    swept_.insert(identity);
    struct stat st {};
    for (const QByteArray& name : candidates) {
        struct stat inSource {};
        if (::fstatat(source.get(), name.constData(), &inSource, AT_SYMLINK_NOFOLLOW) == 0)
            continue; // the user's own file of that name, copied from the source
        const Fd file(
            ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A living copy holds its temporary locked. Where the file system has no locks, a leftover
        // cannot be told from a copy still running in another program: it is removed all the same, and
        // that other copy then fails with an error rather than pass.
        if (lockAsRunning(file.get()) != 0)
            continue;
        // Removed while the lock is held, so that a copy that made the name meanwhile sees it gone.
        ::unlinkat(folder, name.constData(), 0);
    }
}

} // namespace host
