#pragma once

#include "host/linux/DriveTable.h"
#include "host/linux/MountInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

namespace host {

// Shares among the drives. A share mounted through FUSE by smbnetfs, davfs2, sshfs or rclone is a
// drive wherever it is mounted, like a stick. GNOME's gvfs is different: it keeps one FUSE mount per
// session (type fuse.gvfsd-fuse, at $XDG_RUNTIME_DIR/gvfs) in which each location it has mounted is a
// folder of its own. That mount is no drive; each share folder in it is, and those folders come and go
// without any change to the mount table.

// Whether a mount is a network share that is a drive wherever it is mounted.
bool isShareMount(const Mount& mount);
// Whether a mount is one of gvfs, this session's or another's.
bool isGvfsMount(const Mount& mount);
// Where this session's gvfs is mounted: $XDG_RUNTIME_DIR/gvfs, or /run/user/UID/gvfs without it. Only
// this one is read: root sees the gvfs mounts of every session, and one whose daemon hangs would
// hang the window.
QByteArray sessionGvfsFolder();
// The roots of the shares in a gvfs folder, in name order: the folders gvfs names for a network file
// share (smb-share, sftp, ftp, dav, afp-volume, nfs). Its other folders (the trash, a server's list of
// shares, a phone or camera, an archive) are no drive one copies trees to. None when the folder cannot
// be read.
QList<QByteArray> sharesInGvfsFolder(const QByteArray& folder);
// The folder of this session's gvfs mount when mounts hold it, else empty.
QByteArray sessionGvfsMount(const QList<Mount>& mounts);
// The share that a share folder of this session's gvfs stands for, as an address of the kind the user
// gave gvfs ("smb://127.0.0.1/foto album", "sftp://ann@server/", "davs://cloud:8443/dav"); empty for
// a root that is no such folder.
QString gvfsShareAddress(const QByteArray& root);

// Tells when the shares in the gvfs folder it follows change. gvfs makes and removes its share folders
// without a mount, and its FUSE driver sends no inotify event for them, so the listing is looked at
// every interval on the event loop of the thread that made the watch, and only while there is a
// folder to follow.
class GvfsShareWatch {
public:
    GvfsShareWatch(std::chrono::milliseconds interval, std::function<void()> changed);

    // Follows this folder from now on, measuring a change against its shares as they are now; with
    // none (empty), looks no more.
    void follow(const QByteArray& folder);
    bool looking() const { return timer_.isActive(); }

private:
    void look();

    std::function<void()> changed_;
    QByteArray folder_;
    QList<QByteArray> seen_;
    QTimer timer_;
};

// The machine's drives as mountedDriveSource gives them, with the mount table's text from
// readMountInfo, and the listing of this session's gvfs folder looked at every listingInterval while
// watched and mounted (tests give a text of their own, and a runtime folder through XDG_RUNTIME_DIR).
std::unique_ptr<DriveSource> driveSourceReading(std::function<QByteArray()> readMountInfo,
                                                std::chrono::milliseconds listingInterval);

} // namespace host
