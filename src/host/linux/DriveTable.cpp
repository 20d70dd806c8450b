#include "host/linux/LinuxFileSystem.h"

#include <QFile>
#include <QSet>

#include <algorithm>
#include <map>

namespace host {

namespace {

// Mount points in /proc/self/mountinfo escape blanks, tabs, newlines and backslashes as octal.
QByteArray unescapeMountPoint(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int value = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(static_cast<char>(value));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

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

DriveTable drivesFromMountInfo(const QByteArray& mountInfo) {
    DriveTable table{{QLatin1Char('c'), QByteArray("/"), entryText(QLatin1Char('c'), "/")}};
    std::map<QByteArray, bool> mountPoints; // ordered by mount point, each once
    for (const QByteArray& line : mountInfo.split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 0 || dash + 1 >= fields.size())
            continue;
        const QByteArray mountPoint = unescapeMountPoint(fields[4]);
        if (looksLikeDrive(mountPoint, fields[dash + 1]))
            mountPoints[mountPoint] = true;
    }
    char16_t letter = u'd';
    for (const auto& [mountPoint, unused] : mountPoints) {
        if (letter > u'z')
            break;
        table.append({QChar(letter), mountPoint, entryText(QChar(letter), mountPoint)});
        ++letter;
    }
    return table;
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
