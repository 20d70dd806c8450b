/*
 * Derives a bound on simultaneous requests from a mount's type and, where the type names no
 * driver, from the boot sector of the mount's source. A path leads by stat to its device, the
 * device to its mount, and the mount to the bound, which DriverBounds then keeps under the device
 * number until forget().
 */
#include "host/linux/DriverBounds.h"

#include "host/linux/FuseDrives.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace host {

namespace {

// The file system a FUSE driver serves from a file or a device, by the signature in its boot sector:
// "fuseblk" names neither exfat-fuse nor ntfs-3g, and ntfs-3g on an image file is plain "fuse".
QByteArray servedFileSystem(const QByteArray& source) {
    if (!source.startsWith('/'))
        return {};
    QFile store(QFile::decodeName(source));
    if (!store.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return {};
    // Three bytes precede the eight of the signature; a shorter read matches neither name.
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
    // "fuse.sshfs" gives "sshfs"; "fuseblk" has no dot and leaves driver empty.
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
    // A source that could not be opened also ends here, at the strictest bound.
    return 1;
}

int requestsAtOnceOn(dev_t device, const QList<Mount>& mounts) {
    const Mount* mount = mountOfDevice(device, mounts);
    return mount != nullptr ? requestsAtOnce(*mount) : 0;
}

int requestsAtOnceOn(dev_t device) {
    return requestsAtOnceOn(device, currentMounts());
}

int DriverBounds::at(const QByteArray& native) {
    struct stat look {};
    if (::stat(native.constData(), &look) != 0)
        return 0;
    const auto known = byDevice_.find(look.st_dev);
    if (known != byDevice_.end())
        return known->second;
    struct statfs fileSystem {};
    if (::statfs(native.constData(), &fileSystem) != 0)
        return 0;
    // Other file systems get 0 without a look at the mount table, and that 0 is kept too.
    const int bound =
        static_cast<long>(fileSystem.f_type) == fuseSuperMagic ? requestsAtOnceOn(look.st_dev) : 0;
    return byDevice_.emplace(look.st_dev, bound).first->second;
}

int tighterBound(int a, int b) {
    // As 0 means no bound, a plain minimum would let it win: 0 and 2 must give 2.
    if (a == 0 || b == 0)
        return std::max(a, b);
    return std::min(a, b);
}

} // namespace host
