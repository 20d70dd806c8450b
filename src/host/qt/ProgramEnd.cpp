#include "host/qt/ProgramEnd.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

void shutEverySocket() {
    DIR* descriptors = ::opendir("/proc/self/fd");
    if (descriptors == nullptr)
        return;
    const int own = ::dirfd(descriptors);
    while (const dirent* entry = ::readdir(descriptors)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd == own)
            continue;
        // The link's text names a socket without a look at the file behind it, which on a drive that
        // hangs would hang too.
        std::array<char, 32> target{};
        const ssize_t length = ::readlinkat(own, entry->d_name, target.data(), target.size() - 1);
        if (length > 0 && std::strncmp(target.data(), "socket:", 7) == 0)
            ::shutdown(static_cast<int>(fd), SHUT_RDWR);
    }
    ::closedir(descriptors);
}

} // namespace host
