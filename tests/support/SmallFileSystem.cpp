/*
 * Mounts a tmpfs of limited size in the constructor and detaches it in the destructor; when no
 * mount can be made, it keeps the reason for the test to read.
 */
#include "support/SmallFileSystem.h"

#include "support/TempDrives.h"

#include <QFile>
#include <QtGlobal>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <unistd.h>

namespace testing {

SmallFileSystem::SmallFileSystem(const QString& folder, const char* size)
    : folder_(QFile::encodeName(folder)) {
    // A mount needs an existing folder. It is made before the check for root, so it is there even
    // when nothing gets mounted.
    createFolder(folder);
    if (::geteuid() != 0)
        why_ = QStringLiteral("a file system of its own needs root, to mount a tmpfs");
    else if (::mount("tmpfs", folder_.constData(), "tmpfs", 0, (QByteArray("size=") + size).constData()) != 0)
        why_ = QStringLiteral("no tmpfs mount here: ") + QString::fromLocal8Bit(std::strerror(errno));
    else
        mounted_ = true;
}

// Does nothing when the mount failed, and leaves the folder itself in place.
SmallFileSystem::~SmallFileSystem() {
    // Detached, since the service may still hold its folders open; loudly, or mounts pile up.
    if (mounted_ && ::umount2(folder_.constData(), MNT_DETACH) != 0)
        qFatal("the file system at %s stays mounted: %s", folder_.constData(), std::strerror(errno));
}

} // namespace testing
