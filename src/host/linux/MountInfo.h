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

} // namespace host
