/*
 * Finds out what target devices and their folders can do and remembers the answers, so that
 * repeated questions need no new probe. Device traits are kept by device number, case folding by
 * device and inode, since folders of one device may differ in it. folderTraits joins the two, and
 * folderTraitsAt applies it to the nearest folder that exists.
 */
#include "host/linux/TargetDevices.h"

#include "host/HostError.h"
#include "host/TargetNames.h"
#include "host/linux/DriverBounds.h"
#include "host/linux/FuseDrives.h"
#include "host/linux/NetworkShares.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace host {

const DeviceTraits& TargetDevices::of(const OpenFolder& folder) {
    const auto found = byDevice_.find(folder.device);
    if (found != byDevice_.end())
        return found->second;
    // A failed probe throws before anything is stored, so the next call probes again.
    DeviceTraits device;
    if (const int err = findTargetTraits(folder.fd.get(), device.traits, device.habits))
        throw HostError(errorNumberForErrno(asOnItsDrive(folder.fd.get(), err)), folder.text);
    device.linuxOwn = onLinuxOwnFileSystem(folder.fd.get());
    device.fuse = !device.linuxOwn && onFuse(folder.fd.get());
    if (device.fuse)
        device.traits.copiesAtOnce = requestsAtOnceOn(folder.device);
    return byDevice_.emplace(folder.device, device).first->second;
}

bool TargetDevices::foldsCase(const OpenFolder& folder) {
    const std::pair<dev_t, ino_t> identity{folder.device, folder.inode};
    const auto known = caseFolding_.find(identity);
    if (known != caseFolding_.end())
        return known->second;
    return caseFolding_[identity] = foldsCaseHere(folder.fd.get());
}

// A new folder takes its parent's answer without a probe. It overwrites an earlier entry, which
// matters when the inode number of a removed folder is used again.
void TargetDevices::madeFolder(dev_t device, ino_t inode, const OpenFolder& parent) {
    caseFolding_[{device, inode}] = foldsCase(parent);
}

TargetFolderTraits TargetDevices::folderTraits(const OpenFolder& folder) {
    TargetFolderTraits traits = traitsOf(folder);
    traits.foldsNames = traits.foldsNames || foldsCase(folder);
    return traits;
}

// With only a present, a/b/c is tried as c, b, then a; a later a/b/d stops at a without opening
// it. The folder asked for is itself opened each time, as it may have been made since.
TargetFolderTraits TargetDevices::folderTraitsAt(PathParts parts, const QString& targetFolder) {
    for (bool above = false;; above = true) {
        if (above && parts.text() == foundAboveText_)
            return foundAboveTraits_;
        Fd fd(::open(parts.native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() >= 0) {
            struct stat st {};
            if (::fstat(fd.get(), &st) != 0)
                throw HostError(errorNumberForErrno(errno), parts.text());
            OpenFolder folder{std::move(fd), st.st_dev, st.st_ino, parts.text(), {AT_FDCWD, {}}};
            const TargetFolderTraits traits = folderTraits(folder);
            if (above) {
                foundAboveText_ = folder.text;
                foundAboveTraits_ = traits;
            }
            return traits;
        }
        if (errno != ENOENT || parts.names.isEmpty())
            throw HostError(folderErrorFor(errno), targetFolder);
        parts.names.removeLast();
    }
}

void TargetDevices::checkCanHold(const OpenFolder& folder, QStringView name, const QString& path) {
    const QString why = whyTargetCannotHold(name, traitsOf(folder));
    if (!why.isEmpty())
        throw HostError(errors::NameNotAllowed, path, why);
}

// This also ends the references that of has handed out.
void TargetDevices::forget() {
    caseFolding_.clear();
    foundAboveText_.clear();
    byDevice_.clear();
}

} // namespace host
