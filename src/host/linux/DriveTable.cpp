#include "host/linux/DriveTable.h"
#include "host/linux/MountInfo.h"
#include "host/linux/ShareMounts.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace host {

namespace {

// The added slash keeps out the folder itself and its lookalikes: for "/mnt", "/mnt/usb" matches
// but "/mnt" and "/mnt2" do not.
bool isUnder(const QByteArray& path, const char* folder) {
    const QByteArray base(folder);
    return path.startsWith(base + '/');
}

// What a user would call a drive: removable media, manual mounts, a /home of its own, and a share
// wherever it is mounted. The shares of gvfs are the folders in its mount, not the mount.
bool looksLikeDrive(const Mount& mount) {
    const QByteArray& mountPoint = mount.mountPoint;
    const QByteArray& fsType = mount.type;
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",      "cgroup",   "cgroup2",    "devpts",   "devtmpfs", "mqueue",    "tracefs",
        "debugfs",     "securityfs", "pstore",   "bpf",        "configfs", "fusectl",  "hugetlbfs", "autofs",
        "binfmt_misc", "overlay",    "efivarfs", "rpc_pipefs", "nsfs",     "ramfs",    "squashfs"};
    if (pseudo.contains(fsType) || isGvfsMount(mount))
        return false;
    if (isShareMount(mount))
        return true;
    return isUnder(mountPoint, "/media") || isUnder(mountPoint, "/run/media") ||
           isUnder(mountPoint, "/mnt") || mountPoint == "/home";
}

// A share of gvfs by its address: its folder's name is gvfs's own key of the mount, which no one would read.
QString entryText(QChar letter, const QByteArray& nativeRoot) {
    QString shown = gvfsShareAddress(nativeRoot);
    if (shown.isEmpty())
        shown = QFile::decodeName(nativeRoot);
    return QString(letter) + QStringLiteral(": [") + shown + QLatin1Char(']');
}

} // namespace

QList<QByteArray> driveRootsFromMountInfo(const QByteArray& mountInfo) {
    std::map<QByteArray, bool> mountPoints; // ordered by mount point, each once
    const QList<Mount> mounts = mountsFromMountInfo(mountInfo);
    for (const Mount& mount : mounts)
        if (looksLikeDrive(mount))
            mountPoints[mount.mountPoint] = true;
    // The listing of this session's gvfs mount, where the text names it, is read now.
    const QByteArray gvfs = sessionGvfsMount(mounts);
    if (!gvfs.isEmpty())
        for (const QByteArray& share : sharesInGvfsFolder(gvfs))
            mountPoints[share] = true;
    QList<QByteArray> roots;
    for (const auto& [mountPoint, unused] : mountPoints)
        roots.append(mountPoint);
    return roots;
}

// With d on /mnt/a and e on /mnt/b, the new roots /mnt/b and /mnt/c drop d, leave e alone and give
// the freed d to /mnt/c.
DriveTable followMounts(const DriveTable& current, const QList<QByteArray>& roots) {
    const QSet<QByteArray> mounted(roots.begin(), roots.end());
    DriveTable table;
    QSet<QChar> taken;
    QSet<QByteArray> kept;
    // c stays whatever the roots say, because "/" never passes looksLikeDrive and so is not among
    // the roots found there.
    for (const Drive& drive : current)
        if (drive.letter == QLatin1Char('c') || mounted.contains(drive.nativeRoot)) {
            table.append(drive);
            taken.insert(drive.letter);
            kept.insert(drive.nativeRoot);
        }
    char16_t letter = u'd';
    for (const QByteArray& root : roots) {
        if (kept.contains(root))
            continue;
        while (letter <= u'z' && taken.contains(QChar(letter)))
            ++letter;
        // d to z are used up: the remaining roots get no drive.
        if (letter > u'z')
            break;
        table.append({QChar(letter), root, entryText(QChar(letter), root)});
        taken.insert(QChar(letter));
        // A root that occurs twice in the list still gets one letter.
        kept.insert(root);
    }
    // New drives were appended after the kept ones but may have lower letters.
    std::sort(table.begin(), table.end(), [](const Drive& a, const Drive& b) { return a.letter < b.letter; });
    return table;
}

DriveTable drivesFromMountInfo(const QByteArray& mountInfo) {
    const DriveTable root{{QLatin1Char('c'), QByteArray("/"), entryText(QLatin1Char('c'), "/")}};
    return followMounts(root, driveRootsFromMountInfo(mountInfo));
}

DriveTable mountedDrives() {
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    return drivesFromMountInfo(mountInfo.open(QIODevice::ReadOnly) ? mountInfo.readAll() : QByteArray());
}

DriveTable drivesAt(const QList<QPair<QChar, QString>>& lettersAndFolders) {
    DriveTable table;
    for (const auto& [letter, folder] : lettersAndFolders) {
        const QByteArray nativeRoot = QFile::encodeName(folder);
        // Lower case, because followMounts compares letters with 'c' and hands out 'd' to 'z'.
        table.append({letter.toLower(), nativeRoot, entryText(letter.toLower(), nativeRoot)});
    }
    return table;
}

} // namespace host
