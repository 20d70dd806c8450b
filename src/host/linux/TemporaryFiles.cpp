#include "host/linux/TemporaryFiles.h"

#include "host/linux/Fd.h"

#include <cstring>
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

// A temporary file that nobody holds: its copy was killed before it could remove it. Where the file
// system has no locks, a leftover cannot be told from a copy still running in another program: it is
// removed all the same, and that other copy then fails with an error rather than pass.
bool abandoned(int folder, const char* name) {
    const Fd file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return false;
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (::flock(file.get(), LOCK_EX | LOCK_NB) == 0)
        return true;
    return errno != EWOULDBLOCK && errno != EINTR;
}

} // namespace

QByteArray temporaryName() {
    // Seeded from the kernel's random source; unpredictable enough that a taken name is rare.
    static std::mt19937_64 random{[] {
        unsigned long long seed = 0;
        if (::getrandom(&seed, sizeof seed, GRND_NONBLOCK) != sizeof seed)
            seed = static_cast<unsigned long long>(::getpid()) ^
                   static_cast<unsigned long long>(::time(nullptr));
        return seed;
    }()};
    return QByteArray(prefix.data(), qsizetype(prefix.size())) + QByteArray::number(random(), 36) +
           QByteArray(suffix.data(), qsizetype(suffix.size()));
}

bool isTemporaryName(const char* name) {
    const std::string_view text(name);
    return text.size() > prefix.size() + suffix.size() && text.starts_with(prefix) && text.ends_with(suffix);
}

void LeftoverSweeper::sweep(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0 || !swept_.insert({st.st_dev, st.st_ino}).second)
        return;
    DIR* dir = ::fdopendir(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir == nullptr)
        return;
    std::vector<QByteArray> leftovers;
    while (const dirent* entry = ::readdir(dir))
        if (isTemporaryName(entry->d_name))
            leftovers.emplace_back(entry->d_name);
    ::closedir(dir);
    for (const QByteArray& name : leftovers)
        if (abandoned(folder, name.constData()))
            ::unlinkat(folder, name.constData(), 0);
}

} // namespace host
