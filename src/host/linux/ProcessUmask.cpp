/*
 * Takes the umask from the text of /proc/self/status, and falls back to setting and restoring it
 * where that text gives no usable value. The text is read anew on each call, while the fallback
 * value is taken once and then kept.
 */
#include "host/linux/ProcessUmask.h"

#include "host/linux/Fd.h"

#include <array>
#include <charconv>
#include <optional>
#include <string_view>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

// The umask as /proc tells it, which leaves it as it is; nothing where /proc does not tell it.
std::optional<mode_t> umaskFromProc() {
    const Fd status(::open("/proc/self/status", O_RDONLY | O_CLOEXEC));
    if (status.get() < 0)
        return std::nullopt;
    std::array<char, 4096> text{};
    size_t size = 0;
    while (size < text.size()) {
        const ssize_t got = ::read(status.get(), text.data() + size, text.size() - size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        size += static_cast<size_t>(got);
    }
    const std::string_view all(text.data(), size);
    // The leading newline ties the match to the start of a line.
    constexpr std::string_view key = "\nUmask:";
    const size_t at = all.find(key);
    if (at == std::string_view::npos)
        return std::nullopt;
    const size_t digits = all.find_first_not_of(" \t", at + key.size());
    if (digits == std::string_view::npos)
        return std::nullopt;
    unsigned int mask = 0;
    const std::from_chars_result parsed =
        std::from_chars(all.data() + digits, all.data() + all.size(), mask, 8);
    // A newline must follow the digits: a number cut off by the end of the buffer, say 002 out of
    // 0022, would otherwise pass as whole.
    if (parsed.ec != std::errc() || parsed.ptr == all.data() + all.size() || *parsed.ptr != '\n' ||
        mask > 0777)
        return std::nullopt;
    return static_cast<mode_t>(mask);
}

} // namespace

mode_t processUmask() {
    if (const std::optional<mode_t> told = umaskFromProc())
        return *told;
    static const mode_t atStart = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return atStart;
}

} // namespace host
