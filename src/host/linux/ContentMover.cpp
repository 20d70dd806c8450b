#include "host/linux/ContentMover.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

// Writes n bytes at *at (moving it on), or at the descriptor's position; errno on failure.
int writeAll(int out, const char* data, ssize_t n, off_t* at) {
    for (ssize_t written = 0; written < n;) {
        const auto rest = static_cast<size_t>(n - written);
        const ssize_t w = at != nullptr ? ::pwrite(out, data + written, rest, *at + written)
                                        : ::write(out, data + written, rest);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        written += w;
    }
    if (at != nullptr)
        *at += n;
    return 0;
}

} // namespace

int ContentMover::moveAll(qint64 length) {
    while (length == 0 || moved_ < length) {
        const qint64 wanted = length == 0 ? sliceBytes_ : qMin(sliceBytes_, length - moved_);
        const ssize_t n = slice(nullptr, wanted);
        if (n < 0)
            return errno;
        if (n == 0)
            return length == 0 ? 0 : endedEarly;
    }
    return 0;
}

int ContentMover::moveRange(off_t from, off_t end) {
    while (from < end) {
        const ssize_t n = slice(&from, qMin<qint64>(sliceBytes_, end - from));
        if (n < 0)
            return errno;
        if (n == 0)
            return endedEarly;
    }
    return 0;
}

ssize_t ContentMover::slice(off_t* at, qint64 wanted) {
    if (moved_ > 0 && betweenSlices_)
        betweenSlices_();
    for (;;) {
        ssize_t n = 0;
        if (kernelCopy_) {
            off_t outAt = at != nullptr ? *at : 0;
            const qint64 startNs = monotonicNs();
            n = ::copy_file_range(in_, at, out_, at != nullptr ? &outAt : nullptr,
                                  static_cast<size_t>(wanted), 0);
            if (n < 0 && errno == EINTR)
                continue;
            if (n > 0) {
                fitSlice(n, monotonicNs() - startNs);
                return counted(n);
            }
            // Not offered here, no content as far as the kernel copy sees (files of /proc), or a
            // failure that does not say whether it was the reading or the writing: reading and
            // writing apart find out whether the source really ends, and which side fails.
            kernelCopyRefused_ = n < 0 && (errno == EXDEV || errno == EOPNOTSUPP || errno == ENOSYS);
            kernelCopy_ = false;
        }
        // Each copy its own buffer, made only when the kernel copy fails: copies on other threads
        // may read meanwhile.
        if (!buffer_)
            buffer_ = std::make_unique_for_overwrite<char[]>(bufferBytes);
        const auto size = static_cast<size_t>(qMin<qint64>(wanted, bufferBytes));
        n = at != nullptr ? ::pread(in_, buffer_.get(), size, *at) : ::read(in_, buffer_.get(), size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            readFailed_ = true;
        if (n <= 0)
            return n;
        if (writeAll(out_, buffer_.get(), n, at) != 0)
            return -1;
        return counted(n);
    }
}

qint64 ContentMover::monotonicNs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

void ContentMover::fitSlice(ssize_t moved, qint64 tookNs) {
    constexpr qint64 quickNs = 4000000;
    constexpr qint64 slowNs = 8000000;
    if (tookNs > slowNs)
        sliceBytes_ = qMax(smallestSlice_, sliceBytes_ / 2);
    else if (tookNs < quickNs && moved == sliceBytes_)
        sliceBytes_ = qMin(seams_.sliceBytes, sliceBytes_ * 2);
}

ssize_t ContentMover::counted(ssize_t n) {
    moved_ += n;
    if (seams_.afterSlice)
        seams_.afterSlice(moved_);
    return n;
}

int copySparse(int in, off_t size, ContentMover& mover) {
    off_t at = 0;
    while (at < size) {
        const off_t data = ::lseek(in, at, SEEK_DATA);
        if (data < 0)
            return errno == ENXIO ? 0 : mover.sourceFailed(errno); // ENXIO: a hole up to the end
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0)
            return mover.sourceFailed(errno);
        if (const int err = mover.moveRange(data, hole))
            return err;
        at = hole;
    }
    return 0;
}

} // namespace host
