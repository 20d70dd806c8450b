#include "host/linux/NetworkShares.h"

#include <cerrno>
#include <sys/stat.h>

namespace host {

namespace {

// A WebDAV server: by its address, or by the name rclone gives the remote.
bool isWebDav(const Mount& mount) {
    return mount.type == "davfs" || mount.source.startsWith("http://") ||
           mount.source.startsWith("https://") || mount.source.contains("webdav");
}

ShareKind kindOf(const Mount& mount) {
    const QByteArray& type = mount.type;
    // The kernel's own clients rename over a file in one step on the server.
    if (type == "cifs" || type == "smb3" || type == "nfs" || type == "nfs4")
        return {true, true, false};
    // sshfs renames in one step through the posix-rename extension, and refuses where the server
    // lacks it.
    if (type == "fuse.sshfs")
        return {true, true, false};
    const bool fuseShare = type == "fuse.gvfsd-fuse" || type == "fuse.smbnetfs" || type == "fuse.rclone" ||
                           type == "fuse.davfs2";
    // Another FUSE driver whose source is an address rather than a file or device it serves.
    const bool addressed =
        type.startsWith("fuse") && (mount.source.contains("://") || mount.source.startsWith("//"));
    if (fuseShare || addressed || isWebDav(mount))
        return {true, false, isWebDav(mount)};
    return {};
}

} // namespace

ShareKind shareKindOf(dev_t device, const QList<Mount>& mounts) {
    const Mount* mount = mountOfDevice(device, mounts);
    return mount != nullptr ? kindOf(*mount) : ShareKind();
}

ShareKind shareKindOf(dev_t device) {
    return shareKindOf(device, currentMounts());
}

int asOnItsDrive(int fd, int err) {
    struct stat st {};
    if (err == EIO && ::fstat(fd, &st) == 0 && shareKindOf(st.st_dev).share)
        return ENOTCONN;
    return err;
}

} // namespace host
