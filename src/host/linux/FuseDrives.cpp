#include "host/linux/FuseDrives.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#include <tuple>
#include <unistd.h>

namespace host {

namespace {

// The name the driver goes by: the mount type's subtype ("fuse.fusefat"), else a source that is no path
// ("fusefat"): libfuse takes both from the program's name unless told otherwise.
QByteArray driverName(const Mount& mount) {
    const qsizetype dot = mount.type.indexOf('.');
    if (dot >= 0)
        return mount.type.mid(dot + 1);
    return mount.source.contains('/') ? QByteArray() : mount.source;
}

QByteArray readSmallFile(const QByteArray& path) {
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    return file.read(4096);
}

// The open stores, each once: a file by its inode, a device by its number.
class Stores {
public:
    // Opens path where it is a regular file or a block device; a loop device brings its file too.
    void add(const QByteArray& path) {
        struct stat st {};
        if (::stat(path.constData(), &st) != 0 || !(S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)))
            return;
        Fd fd(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
            return;
        const bool device = S_ISBLK(st.st_mode);
        if (!device && !S_ISREG(st.st_mode))
            return;
        const auto key =
            device ? std::tuple(true, st.st_rdev, ino_t{0}) : std::tuple(false, st.st_dev, st.st_ino);
        if (!seen_.insert(key).second)
            return;
        opened_.push_back(std::move(fd));
        if (!device)
            return;
        QByteArray behind = readSmallFile("/sys/dev/block/" + QByteArray::number(major(st.st_rdev)) + ':' +
                                          QByteArray::number(minor(st.st_rdev)) + "/loop/backing_file");
        while (behind.endsWith('\n'))
            behind.chop(1);
        if (behind.startsWith('/'))
            add(behind);
    }

    std::vector<Fd> take() { return std::move(opened_); }

private:
    std::set<std::tuple<bool, dev_t, ino_t>> seen_;
    std::vector<Fd> opened_;
};

// Whether the open mode in a line "flags:\t0100002" of /proc/PID/fdinfo/N allows writing.
bool openForWriting(const QByteArray& fdinfo) {
    const qsizetype at = fdinfo.indexOf("flags:");
    if (at < 0)
        return false;
    qsizetype end = at + 6;
    while (end < fdinfo.size() && fdinfo[end] != '\n')
        ++end;
    bool ok = false;
    const uint flags = fdinfo.mid(at + 6, end - at - 6).trimmed().toUInt(&ok, 8);
    return ok && (flags & O_ACCMODE) != O_RDONLY;
}

// The regular files and devices that the processes of the driver hold open for writing, each given as
// its /proc link, through which it opens as the very file the driver writes. The driver is a process
// of the mount's driver name that holds /dev/fuse open; where one of them was given the mount point as
// an argument, as mounting by absolute paths does, only those, else every one of the name (a path
// given relative to the folder it was started in cannot be told): putting another of its images on
// the disk too does no harm.
void addDriverFiles(const QByteArray& procRoot, const Mount& mount, const QByteArray& name, Stores& stores) {
    DIR* proc = ::opendir(procRoot.constData());
    if (proc == nullptr)
        return;
    QByteArray mountPoint = mount.mountPoint;
    while (mountPoint.size() > 1 && mountPoint.endsWith('/'))
        mountPoint.chop(1);
    QList<QByteArray> ofTheMount;
    QList<QByteArray> ofTheName;
    while (const dirent* entry = ::readdir(proc)) {
        const QByteArray pid(entry->d_name);
        bool numeric = false;
        pid.toUInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray process = procRoot + '/' + pid;
        const QList<QByteArray> arguments = readSmallFile(process + "/cmdline").split('\0');
        const QByteArray& program = arguments.first();
        if (program.mid(program.lastIndexOf('/') + 1) != name)
            continue;
        DIR* fds = ::opendir((process + "/fd").constData());
        if (fds == nullptr)
            continue;
        bool servesFuse = false;
        QList<QByteArray> written;
        while (const dirent* fdEntry = ::readdir(fds)) {
            if (fdEntry->d_name[0] == '.')
                continue;
            const QByteArray link = process + "/fd/" + fdEntry->d_name;
            char target[64] = {};
            const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
            if (length == 9 && QByteArray(target, 9) == "/dev/fuse") {
                servesFuse = true;
                continue;
            }
            if (openForWriting(readSmallFile(process + "/fdinfo/" + fdEntry->d_name)))
                written.append(link);
        }
        ::closedir(fds);
        if (!servesFuse)
            continue;
        const bool namesTheMount =
            std::any_of(arguments.begin() + 1, arguments.end(), [&](QByteArray argument) {
                while (argument.size() > 1 && argument.endsWith('/'))
                    argument.chop(1);
                return argument == mountPoint;
            });
        (namesTheMount ? ofTheMount : ofTheName).append(written);
    }
    ::closedir(proc);
    for (const QByteArray& link : ofTheMount.isEmpty() ? ofTheName : ofTheMount)
        stores.add(link);
}

} // namespace

bool onFuse(int fd) {
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && static_cast<long>(fs.f_type) == fuseSuperMagic;
}

std::vector<Fd> fuseBackingStores(dev_t device, const QList<Mount>& mounts, const QByteArray& procRoot) {
    const Mount* found = nullptr;
    for (const Mount& mount : mounts)
        if (mount.device == device && isFuseType(mount.type))
            found = &mount; // a later mount of the same file system names it as well
    Stores stores;
    if (found == nullptr)
        return {};
    struct stat st {};
    if (found->source.startsWith('/') && ::stat(found->source.constData(), &st) == 0 &&
        (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode))) {
        stores.add(found->source);
        return stores.take();
    }
    const QByteArray name = driverName(*found);
    if (!name.isEmpty())
        addDriverFiles(procRoot, *found, name, stores);
    return stores.take();
}

std::vector<Fd> fuseBackingStores(dev_t device) {
    return fuseBackingStores(device, currentMounts(), QByteArrayLiteral("/proc"));
}

} // namespace host
