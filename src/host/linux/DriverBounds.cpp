#include "host/linux/DriverBounds.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace host {

namespace {

// FUSE_SUPER_MAGIC: every FUSE mount, "fuse", "fuse.sshfs" and "fuseblk" alike.
constexpr long fuseMagic = 0x65735546;

// What FUSE mount types begin with: "fuse", "fuseblk", "fuse.sshfs".
bool isFuseType(const QByteArray& type) {
    return type.startsWith("fuse");
}

// The file system a FUSE driver serves from a file or a device, by the signature in its boot sector:
// "fuseblk" names neither exfat-fuse nor ntfs-3g, and ntfs-3g on an image file is plain "fuse".
QByteArray servedFileSystem(const QByteArray& source) {
    if (!source.startsWith('/'))
        return {};
    QFile store(QFile::decodeName(source));
    if (!store.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    const QByteArray boot = store.read(11);
    if (boot.mid(3) == "NTFS    ")
        return QByteArrayLiteral("ntfs");
    if (boot.mid(3) == "EXFAT   ")
        return QByteArrayLiteral("exfat");
    return {};
}

} // namespace

int requestsAtOnce(const Mount& mount) {
    if (!isFuseType(mount.type))
        return 0;
    const qsizetype dot = mount.type.indexOf('.');
    const QByteArray driver = dot >= 0 ? mount.type.mid(dot + 1) : QByteArray();
    if (driver == "sshfs")
        return 4;
    if (driver == "gvfsd-fuse")
        return 2;
    if (driver.isEmpty()) {
        const QByteArray served = servedFileSystem(mount.source);
        if (served == "ntfs" || served == "exfat")
            return 2;
    }
    return 1;
}

int requestsAtOnceOn(dev_t device, const QList<Mount>& mounts) {
    for (qsizetype i = mounts.size() - 1; i >= 0; --i)
        if (mounts[i].device == device)
            return requestsAtOnce(mounts[i]);
    return 0;
}

int requestsAtOnceOn(dev_t device) {
    return requestsAtOnceOn(device, currentMounts());
}

int requestsAtOnceAt(const QByteArray& native) {
    struct statfs fileSystem {};
    struct stat look {};
    if (::statfs(native.constData(), &fileSystem) != 0 || static_cast<long>(fileSystem.f_type) != fuseMagic ||
        ::stat(native.constData(), &look) != 0)
        return 0;
    return requestsAtOnceOn(look.st_dev);
}

int tighterBound(int a, int b) {
    if (a == 0 || b == 0)
        return std::max(a, b);
    return std::min(a, b);
}

} // namespace host
