#include "host/linux/DriveTable.h"
#include "host/linux/MountInfo.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace host {

namespace {

bool isUnder(const QByteArray& path, const char* folder) {
    const QByteArray base(folder);
    return path.startsWith(base + '/');
}

// What a user would call a drive: removable media, manual mounts, and a /home of its own.
bool looksLikeDrive(const QByteArray& mountPoint, const QByteArray& fsType) {
    static const QSet<QByteArray> pseudo = {
        "proc",        "sysfs",      "cgroup",   "cgroup2",    "devpts",   "devtmpfs", "mqueue",    "tracefs",
        "debugfs",     "securityfs", "pstore",   "bpf",        "configfs", "fusectl",  "hugetlbfs", "autofs",
        "binfmt_misc", "overlay",    "efivarfs", "rpc_pipefs", "nsfs",     "ramfs",    "squashfs"};
    if (pseudo.contains(fsType))
        return false;
    return isUnder(mountPoint, "/media") || isUnder(mountPoint, "/run/media") ||
           isUnder(mountPoint, "/mnt") || mountPoint == "/home";
}

QString entryText(QChar letter, const QByteArray& nativeRoot) {
    return QString(letter) + QStringLiteral(": [") + QFile::decodeName(nativeRoot) + QLatin1Char(']');
}

} // namespace

QList<QByteArray> driveRootsFromMountInfo(const QByteArray& mountInfo) {
    std::map<QByteArray, bool> mountPoints; // ordered by mount point, each once
    for (const Mount& mount : mountsFromMountInfo(mountInfo))
        if (looksLikeDrive(mount.mountPoint, mount.type))
            mountPoints[mount.mountPoint] = true;
    QList<QByteArray> roots;
    for (const auto& [mountPoint, unused] : mountPoints)
        roots.append(mountPoint);
    return roots;
}

DriveTable followMounts(const DriveTable& current, const QList<QByteArray>& roots) {
    const QSet<QByteArray> mounted(roots.begin(), roots.end());
    DriveTable table;
    QSet<QChar> taken;
    QSet<QByteArray> kept;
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
        if (letter > u'z')
            break;
        table.append({QChar(letter), root, entryText(QChar(letter), root)});
        taken.insert(QChar(letter));
        kept.insert(root);
    }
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
        table.append({letter.toLower(), nativeRoot, entryText(letter.toLower(), nativeRoot)});
    }
    return table;
}

} // namespace host
