#pragma once

#include <QByteArray>
#include <QList>

#include <sys/types.h>

namespace host {

// One line of /proc/self/mountinfo: which file system is mounted where, and which of its folders.
struct Mount {
    dev_t device = 0;
    QByteArray root;       // the folder of the file system that shows at the mount point ("/" mostly)
    QByteArray mountPoint; // absolute native path
    QByteArray type;       // "ext4", "fuse.fusefat", …
    QByteArray source;     // what is mounted: "/dev/sda1", "/home/ann/stick.img", "fusefat", "host:/map"
};

// The mounts of a mountinfo text, in its order: a later mount on the same point hides an earlier one.
QList<Mount> mountsFromMountInfo(const QByteArray& mountInfo);
// The mounts this process sees now.
QList<Mount> currentMounts();
// The mount that holds the device among the given mounts: the last one of it, which hides those before;
// none where no mount holds it.
const Mount* mountOfDevice(dev_t device, const QList<Mount>& mounts);

} // namespace host
