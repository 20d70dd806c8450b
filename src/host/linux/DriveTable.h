#pragma once

#include "host/FileSystem.h"

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>

namespace host {

// A drive: its letter, the native folder it stands for, and the text the drive lists show.
struct Drive {
    QChar letter;          // lower case
    QByteArray nativeRoot; // absolute native path, no trailing slash except "/"
    QString entryText;     // "c: [/]"
};
using DriveTable = QList<Drive>;

// The machine's drives: c: is "/", d: onwards the mounted file systems a user would call drives, in
// mount-point order.
DriveTable mountedDrives();
// The same from the text of /proc/self/mountinfo.
DriveTable drivesFromMountInfo(const QByteArray& mountInfo);
// The native roots of the drives beside c: that a mountinfo text names, and the shares in this
// session's gvfs mount, in mount-point order, each once.
QList<QByteArray> driveRootsFromMountInfo(const QByteArray& mountInfo);
// The table once the drives beside c: are roots: a drive of current whose root is still among them
// keeps its letter (c:, the root of the file system, always stays), and each root new to the table
// takes the first free letter from d to z, in the order of roots (none is left for it when all are
// taken). In the order of the letters.
DriveTable followMounts(const DriveTable& current, const QList<QByteArray>& roots);

// The figures of a drive from its statvfs counts: blocks and available blocks of fragment bytes. A drive
// of no blocks cannot be measured.
DriveSpace driveSpaceFromBlocks(quint64 blocks, quint64 availableBlocks, quint64 fragment);

// Where the drives beside c: come from, and the word that they may have changed.
class DriveSource {
public:
    virtual ~DriveSource() = default;
    // The native roots of the drives beside c: as they are now, in mount-point order.
    virtual QList<QByteArray> roots() = 0;
    // From now on changed is called from the calling thread's event loop whenever roots() may give
    // another answer; an empty function ends it.
    virtual void watch(std::function<void()> changed) = 0;
};
// The machine's mounts, from /proc/self/mountinfo, which the kernel marks with POLLPRI at every mount
// and unmount: a QSocketNotifier of type Exception on it wakes the event loop at once, and costs nothing
// while nothing changes.
std::unique_ptr<DriveSource> mountedDriveSource();
// A drive table of the given letters and native folders (tests, benchmarks).
DriveTable drivesAt(const QList<QPair<QChar, QString>>& lettersAndFolders);

} // namespace host
