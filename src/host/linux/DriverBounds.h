#pragma once

#include "host/linux/MountInfo.h"

#include <QList>

#include <map>

#include <sys/types.h>

namespace host {

// How many requests at once the driver of a mount takes safely, and to some gain; 0 where it sets no
// bound of its own (a file system of the kernel's). Tried by pasting small and large files with several
// at once and comparing them byte for byte:
// - fusefat answers each request on a thread of its own and mixes them up: a file took bytes of a
//   directory entry, a draft stayed behind. One at a time.
// - exfat-fuse and ntfs-3g answer one request after another whatever they are given; a second keeps
//   them busy while the first is being handed back, a third gains nothing. Two.
// - sshfs sends requests side by side over its connection: four.
// - gvfs (SMB) gains with large files at two; smbnetfs gains nothing. Two and one.
// - any other FUSE driver was not tried with more, and takes one.
int requestsAtOnce(const Mount& mount);
// The same for the mount that holds the device, among the given mounts (the last one of that device).
int requestsAtOnceOn(dev_t device, const QList<Mount>& mounts);
// The same among the mounts of this process.
int requestsAtOnceOn(dev_t device);

// The bounds of the drives a run reads, by the native paths of their folders, each device's found once:
// a tree copy asks for every folder, and the mount table and a boot sector are read for each new one.
class DriverBounds {
public:
    // The bound of the mount that serves the native path; 0 where it is not served through FUSE or cannot
    // be looked at (what reads it then meets the error).
    int at(const QByteArray& native);
    // Each run looks afresh: a drive may have been swapped.
    void forget() { byDevice_.clear(); }

private:
    std::map<dev_t, int> byDevice_;
};

// The tighter of two bounds, either of which may be 0 (none).
int tighterBound(int a, int b);

} // namespace host
