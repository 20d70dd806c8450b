#include "host/linux/FileCopy.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <random>
#include <set>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

namespace {

class Fd {
public:
    Fd(Fd&& other) noexcept
        : fd_(other.release()) {}
    friend void swap(Fd& a, Fd& b) noexcept { std::swap(a.fd_, b.fd_); }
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

// A hidden name in folder that is not likely to be taken; callers retry when it is.
QByteArray temporaryName(const QByteArray& folder) {
    static std::mt19937_64 random{std::random_device{}()};
    return folder + "/.dravelin-" + QByteArray::number(random(), 36) + ".part";
}

// A new, exclusively created, owner-only file beside the target.
int createTemporary(const QByteArray& folder, QByteArray& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(folder);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// Fast kernel paths first: a reflink clone, then an in-kernel copy; a plain loop where neither works.
int copyContent(int in, dev_t sourceDevice, int out, off_t size) {
    // A file system that cannot clone is not asked again for every file.
    static thread_local std::set<dev_t> cannotClone;
    if (!cannotClone.contains(sourceDevice)) {
        if (::ioctl(out, FICLONE, in) == 0)
            return 0;
        if (errno == EOPNOTSUPP || errno == ENOTTY || errno == EINVAL)
            cannotClone.insert(sourceDevice);
    }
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
    if (kernelCopy && copied == size)
        return 0;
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

namespace {

mode_t processUmask() {
    static const mode_t mask = [] {
        const mode_t current = ::umask(0);
        ::umask(current);
        return current;
    }();
    return mask;
}

// Gives an unnamed file (O_TMPFILE) a name; fails with EEXIST when the name is taken.
int linkUnnamed(int fd, const QByteArray& path) {
    if (::linkat(fd, "", AT_FDCWD, path.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // Without the privilege for AT_EMPTY_PATH, the same through /proc.
    const QByteArray viaProc = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, viaProc.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

// Links an unnamed file under a fresh temporary name beside target.
int linkTemporary(int fd, const QByteArray& target, QByteArray& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = temporaryName(folderOf(target));
        const int err = linkUnnamed(fd, temporary);
        if (err != EEXIST)
            return err;
    }
    return EEXIST;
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
    const auto refusesReplacement = [&]() -> int {
        struct stat targetStat {};
        if (::lstat(target.constData(), &targetStat) != 0)
            return errno == ENOENT ? 0 : errno;
        if (S_ISREG(targetStat.st_mode) && !(targetStat.st_mode & S_IWUSR))
            return EACCES;
        if (S_ISDIR(targetStat.st_mode))
            return EISDIR;
        return 0;
    };

    // The copy is written to a file without a name (or, where the file system has no such files, an
    // owner-only one under a temporary name), so nobody sees it before it is complete.
    const mode_t mode = sourceStat.st_mode & 0777;
    Fd out(::open(folderOf(target).constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
    const bool unnamed = out.get() >= 0;
    QByteArray temporary;
    if (!unnamed) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return {errno, false};
        if (const int err = refusesReplacement())
            return {err, false};
        Fd named(createTemporary(folderOf(target), temporary));
        if (named.get() < 0)
            return {errno, false};
        swap(out, named);
    }
    const auto discard = [&](int err) {
        if (!temporary.isEmpty())
            ::unlink(temporary.constData());
        return CopyFailure{err, false};
    };

    if (const int err = copyContent(in.get(), sourceStat.st_dev, out.get(), sourceStat.st_size))
        return discard(err);
    if ((!unnamed || (mode & ~processUmask()) != mode) && ::fchmod(out.get(), mode) != 0)
        return discard(errno);
    const struct timespec times[2] = {sourceStat.st_atim, sourceStat.st_mtim};
    if (::futimens(out.get(), times) != 0)
        return discard(errno);

    if (unnamed) {
        // A new name is simply given to the finished file; only a taken one needs the rename.
        const int err = linkUnnamed(out.get(), target);
        if (err == 0) {
            if (::close(out.release()) != 0) {
                const int closeError = errno;
                ::unlink(target.constData()); // our own new file, never complete
                return {closeError, false};
            }
            return {};
        }
        if (err != EEXIST)
            return {err, false};
        if (const int refusal = refusesReplacement())
            return {refusal, false};
        if (const int linkError = linkTemporary(out.get(), target, temporary))
            return {linkError, false};
    }
    if (::close(out.release()) != 0)
        return discard(errno);
    if (::rename(temporary.constData(), target.constData()) != 0)
        return discard(errno);
    return {};
}

} // namespace host
