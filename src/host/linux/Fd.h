/*
 * Owns one file descriptor, with -1 standing for none; a move empties the source through release,
 * so a descriptor is not closed twice.
 */
#pragma once

#include <unistd.h>
#include <utility>

namespace host {

// An open file descriptor, closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd) {}
    Fd(Fd&& other) noexcept
        : fd_(other.release()) {}
    Fd& operator=(Fd&& other) noexcept {
        // Moving onto itself works: release has emptied fd_ before reset looks at it.
        reset(other.release());
        return *this;
    }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset(int fd = -1) {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

} // namespace host
