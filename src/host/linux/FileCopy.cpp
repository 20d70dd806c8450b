#include "host/linux/FileCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

class Fd {
public:
    explicit Fd(int fd = -1)
        : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

// The folder part of a native path ("/a/b" gives "/a", "b" gives ".").
QByteArray folderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return ".";
    return slash == 0 ? QByteArray("/") : path.left(slash);
}

// A new, exclusively created, owner-only file beside the target.
int createTemporary(const QByteArray& folder, QByteArray& name) {
    static std::mt19937_64 random{std::random_device{}()};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = folder + "/.dravelin-" + QByteArray::number(random(), 36) + ".part";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Fast kernel paths first: a reflink clone, then an in-kernel copy; a plain loop where neither works.
int copyContent(int in, int out, off_t size) {
    if (::ioctl(out, FICLONE, in) == 0)
        return 0;
    off_t copied = 0;
    bool kernelCopy = true;
    while (kernelCopy && copied < size) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, static_cast<size_t>(size - copied), 0);
        if (n > 0) {
            copied += n;
        } else if (n == 0) {
            break; // the source ended early; the loop below finds out what is left
        } else if (errno == EINTR) {
            continue;
        } else if (errno == EXDEV || errno == ENOSYS || errno == EOPNOTSUPP || errno == EINVAL ||
                   errno == EBADF) {
            kernelCopy = false;
        } else {
            return errno;
        }
    }
    if (::lseek(in, copied, SEEK_SET) < 0 || ::lseek(out, copied, SEEK_SET) < 0)
        return errno;
    static thread_local char buffer[1 << 17];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return 0;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        for (ssize_t written = 0; written < n;) {
            const ssize_t w = ::write(out, buffer + written, static_cast<size_t>(n - written));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return errno;
            }
            written += w;
        }
    }
}

} // namespace

CopyFailure copyNativeFile(const QByteArray& source, const QByteArray& target) {
    Fd in(::open(source.constData(), O_RDONLY | O_CLOEXEC));
    struct stat sourceStat {};
    if (in.get() < 0 || ::fstat(in.get(), &sourceStat) != 0)
        return {errno, true};
    if (!S_ISREG(sourceStat.st_mode))
        return {EINVAL, true};

    // A read-only target is not replaced, also not for root; a link in its place is replaced itself.
    struct stat targetStat {};
    if (::lstat(target.constData(), &targetStat) == 0) {
        if (S_ISREG(targetStat.st_mode) && !(targetStat.st_mode & S_IWUSR))
            return {EACCES, false};
        if (S_ISDIR(targetStat.st_mode))
            return {EISDIR, false};
    } else if (errno != ENOENT) {
        return {errno, false};
    }

    QByteArray temporary;
    Fd out(createTemporary(folderOf(target), temporary));
    if (out.get() < 0)
        return {errno, false};

    int err = copyContent(in.get(), out.get(), sourceStat.st_size);
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    if (err == 0 && ::fchmod(out.get(), sourceStat.st_mode & 0777) != 0)
        err = errno;
    if (err == 0 && ::futimens(out.get(), times) != 0)
        err = errno;
    if (err == 0 && ::close(out.release()) != 0)
        err = errno;
    if (err == 0 && ::rename(temporary.constData(), target.constData()) != 0)
        err = errno;
    if (err != 0) {
        ::unlink(temporary.constData());
        // A read error shows as the source's fault only when it is one; space and access are the target's.
        return {err, false};
    }
    return {};
}

} // namespace host
