/*
 * Tells whether one native path contains another, either by walking up and comparing device and
 * inode, or by comparing places, each a device and a path inside its file system. A place comes
 * from resolving links, choosing the mount that shows the result and replacing its mount point
 * with its root.
 */
#include "host/linux/NativePaths.h"

#include "host/linux/MountInfo.h"

#include <cstdlib>

namespace host {

namespace {

// Whether path is folder or lies below it, by whole components.
bool isSameOrBelowPath(const QByteArray& path, const QByteArray& folder) {
    if (folder == "/")
        return path.startsWith('/');
    // The slash keeps /a/bc from counting as below /a/b; at() stays in range, since a longer path
    // is all that is left here.
    return path == folder || (path.startsWith(folder) && path.at(folder.size()) == '/');
}

} // namespace

bool pathPassesThrough(const QByteArray& path, const struct stat& folder) {
    QByteArray ancestor = path;
    for (;;) {
        struct stat st {};
        if (::stat(ancestor.constData(), &st) == 0 && st.st_dev == folder.st_dev &&
            st.st_ino == folder.st_ino)
            return true;
        if (ancestor == "/" || ancestor.isEmpty())
            return false;
        // With no slash left, or only the leading one, the next step is the root, so the loop ends
        // even for a relative path.
        const qsizetype slash = ancestor.lastIndexOf('/');
        ancestor = slash <= 0 ? QByteArray("/") : ancestor.left(slash);
    }
}

std::optional<PlaceInFileSystem> placeInFileSystem(const QByteArray& path) {
    char* resolved = ::realpath(path.constData(), nullptr);
    if (resolved == nullptr)
        return std::nullopt;
    const QByteArray real(resolved);
    ::free(resolved);
    struct stat st {};
    if (::stat(real.constData(), &st) != 0)
        return std::nullopt;
    // The mount that shows the path: the deepest mount point it lies below, the last one mounted
    // there where several are.
    const Mount* shown = nullptr;
    const QList<Mount> mounts = currentMounts();
    for (const Mount& mount : mounts)
        if (isSameOrBelowPath(real, mount.mountPoint) &&
            (shown == nullptr || mount.mountPoint.size() >= shown->mountPoint.size()))
            shown = &mount;
    if (shown == nullptr || shown->device != st.st_dev)
        return std::nullopt;
    QByteArray inside = shown->root;
    // With mount point /mnt/b and root /data, /mnt/b/x leaves /x and gives /data/x; the mount
    // point itself leaves nothing and gives /data.
    const QByteArray below = real.mid(shown->mountPoint == "/" ? 0 : shown->mountPoint.size());
    if (!below.isEmpty() && below != "/")
        inside = inside == "/" ? below : inside + below;
    return PlaceInFileSystem{st.st_dev, inside};
}

bool isSameOrBelow(const PlaceInFileSystem& inner, const PlaceInFileSystem& outer) {
    return inner.device == outer.device && isSameOrBelowPath(inner.path, outer.path);
}

} // namespace host
