#include "host/linux/TemporaryFiles.h"

#include "host/linux/InParts.h"

#include <array>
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
constexpr std::string_view asideMark = ".was-";
constexpr size_t digits = 16;
constexpr size_t longestName = 255;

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

// ".dravelin-" and sixteen fresh hexadecimal digits.
QByteArray freshStem() {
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
           QByteArray::number(quint64(random()), 16).rightJustified(digits, '0');
}

} // namespace

QByteArray temporaryName() {
    return freshStem() + QByteArray(suffix.data(), qsizetype(suffix.size()));
}

QByteArray asideName(const QByteArray& earlierName) {
    const QByteArray name =
        freshStem() + QByteArray(asideMark.data(), qsizetype(asideMark.size())) + earlierName;
    return earlierName.isEmpty() || size_t(name.size()) > longestName ? QByteArray() : name;
}

QByteArray earlierNameOf(const char* name) {
    const std::string_view text(name);
    const size_t stem = prefix.size() + digits;
    if (text.size() <= stem + asideMark.size() || !text.starts_with(prefix) ||
        text.substr(stem, asideMark.size()) != asideMark)
        return QByteArray();
    for (const char c : text.substr(prefix.size(), digits))
        if (!isLowerHexDigit(c))
            return QByteArray();
    const std::string_view earlier = text.substr(stem + asideMark.size());
    if (earlier == "." || earlier == ".." || earlier.find('/') != std::string_view::npos)
        return QByteArray();
    return QByteArray(earlier.data(), qsizetype(earlier.size()));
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

namespace {

int lockFile(int file, int how) {
    for (;;) {
        if (::flock(file, how | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        // A file system without locks: nothing there can hold one either.
        if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS)
            return 0;
        return errno;
    }
}

// A sweep takes a file only with an exclusive lock, which no running copy's shared one allows.
int takeAsLeftover(int file) {
    return lockFile(file, LOCK_EX);
}

} // namespace

int removeOwnFile(int folder, const QByteArray& name) {
    // Waits before each asking after the first, in milliseconds: under a second in all.
    constexpr std::array<long, 7> pauses{0, 5, 10, 25, 50, 150, 500};
    int err = 0;
    for (const long pause : pauses) {
        if (pause > 0) {
            const struct timespec wait { 0, pause * 1000000 };
            ::nanosleep(&wait, nullptr);
        }
        if (::unlinkat(folder, name.constData(), 0) == 0)
            return 0;
        err = errno;
        // Only a file still held open is worth asking again for: a refusal that a share gives then.
        if (err != EBUSY && err != EACCES && err != EPERM && err != ETXTBSY)
            return err == ENOENT ? 0 : err;
    }
    return err;
}

int holdAsRunning(int file) {
    return lockFile(file, LOCK_SH);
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
        const int lockError = holdAsRunning(file.get());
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
        if (isTemporaryName(entry->d_name) || !earlierNameOf(entry->d_name).isEmpty())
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
    for (const QByteArray& name : candidates) {
        struct stat inSource {};
        if (::fstatat(source.get(), name.constData(), &inSource, AT_SYMLINK_NOFOLLOW) == 0)
            continue; // the user's own file of that name, copied from the source
        const QByteArray earlier = earlierNameOf(name.constData());
        if (earlier.isEmpty())
            removeLeftover(folder, name);
        else
            settleAside(folder, name, earlier);
    }
}

void LeftoverSweeper::removeLeftover(int folder, const QByteArray& name) {
    struct stat st {};
    Fd file(::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0 || ::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return;
    // A living copy holds its temporary locked. Where the file system has no locks, a leftover cannot
    // be told from a copy still running in another program: it is removed all the same, and that other
    // copy then fails with an error rather than pass.
    if (takeAsLeftover(file.get()) != 0)
        return;
    // Removed while the lock is held, so that a copy that made the name meanwhile sees it gone. A share
    // that removes no file open on it is asked again once the file is closed.
    if (::unlinkat(folder, name.constData(), 0) == 0 || errno == ENOENT)
        return;
    file.reset();
    removeOwnFile(folder, name);
}

void LeftoverSweeper::settleAside(int folder, const QByteArray& name, const QByteArray& earlier) {
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode))
        return;
    struct stat named {};
    if (::fstatat(folder, earlier.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0) {
        removeOwnFile(folder, name); // its replacement took the name before the kill
        return;
    }
    if (errno == ENOENT)
        ::renameat(folder, name.constData(), folder, earlier.constData()); // killed before the naming
}

} // namespace host
