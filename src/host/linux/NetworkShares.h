#pragma once

#include "host/linux/MountInfo.h"

#include <QList>

#include <sys/types.h>

namespace host {

// What a mount is, as far as its type and source tell, for what a copy must do differently there.
struct ShareKind {
    // A network share: a server behind it may stop answering, and it may refuse to rename a file that is
    // open.
    bool share = false;
    // Renaming over a file replaces it in one step. SMB through gvfs or smbnetfs removes the earlier
    // file first and renames after; so may any share not known to do better.
    bool renameReplacesInOneStep = true;
    // WebDAV through davfs2 shows the times it was given, but keeps them only in its cache: the server
    // gives every file the time of its upload.
    bool keepsNoTimes = false;
};

// The kind of the mount that holds the device, among the given mounts (the last one of that device).
ShareKind shareKindOf(dev_t device, const QList<Mount>& mounts);
// The same among the mounts of this process.
ShareKind shareKindOf(dev_t device);

// The errno a call on the open file or folder failed with, as its drive means it: on a network share
// EIO is a server that stopped answering (the call waited for it and was cut off), given as ENOTCONN,
// a drive that is not ready.
int asOnItsDrive(int fd, int err);

} // namespace host
