#pragma once

#include "host/linux/Fd.h"
#include "host/linux/MountInfo.h"

#include <QByteArray>
#include <QList>

#include <sys/types.h>
#include <vector>

namespace host {

// FUSE_SUPER_MAGIC, the statfs type of every FUSE mount: "fuse", "fuse.sshfs" and "fuseblk" alike.
inline constexpr long fuseSuperMagic = 0x65735546;
// Whether a mount type is FUSE's: "fuse", "fuseblk", "fuse.sshfs".
inline bool isFuseType(const QByteArray& type) {
    return type.startsWith("fuse");
}

// Whether the open file or folder lies on a file system served through FUSE: a share over SSH
// (sshfs), FAT or exFAT of a stick or an image (fusefat, exfat-fuse), NTFS (ntfs-3g). There syncfs
// does not reach the disk: the driver is asked nothing, or only the kernel's side of it is written.
bool onFuse(int fd);

// What holds the FUSE file system of the given device, where its driver serves a file or a device:
// - the mount's source, where it is an absolute path to a regular file or a block device
//   (ntfs-3g and exfat-fuse name it so);
// - else the regular files and block devices that the driver's own process holds open for writing,
//   the driver found by its name, which the mount's type ("fuse.fusefat") or source ("fusefat")
//   gives, and by the mount point among its arguments where one has it: fusefat names no image
//   anywhere else;
// - and for a loop device, the file behind it (/sys/block/loopN/loop/backing_file).
// Each is open for reading, once: a share over SSH has none. What cannot be opened is left out.
std::vector<Fd> fuseBackingStores(dev_t device);
// The same among the given mounts, with the processes of the /proc at procRoot (tests).
std::vector<Fd> fuseBackingStores(dev_t device, const QList<Mount>& mounts, const QByteArray& procRoot);

} // namespace host
