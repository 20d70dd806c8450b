/*
 * Turns the text of the kernel's mount table into Mount records and finds the one for a device;
 * each call of currentMounts reads the table anew, and nothing is kept between calls.
 */
#include "host/linux/MountInfo.h"

#include <QFile>

#include <sys/sysmacros.h>

namespace host {

namespace {

// Paths in /proc/self/mountinfo escape blanks, tabs, newlines and backslashes as octal.
QByteArray unescapePath(const QByteArray& field) {
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i) {
        // The last of the three digits must still lie in the field. "\040" gives 32, a blank;
        // where the conversion fails, the backslash is copied as it stands.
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

} // namespace

QList<Mount> mountsFromMountInfo(const QByteArray& mountInfo) {
    QList<Mount> mounts;
    for (const QByteArray& line : mountInfo.split('\n')) {
        // id parent major:minor root mount-point options [optional fields] - type source options
        const QList<QByteArray> fields = line.split(' ');
        // The number of optional fields varies, so type and source are counted from the dash.
        const qsizetype dash = fields.indexOf("-");
        if (fields.size() < 5 || dash < 5 || dash + 2 >= fields.size())
            continue;
        const QList<QByteArray> numbers = fields[2].split(':');
        if (numbers.size() != 2)
            continue;
        mounts.append({makedev(numbers[0].toUInt(), numbers[1].toUInt()), unescapePath(fields[3]),
                       unescapePath(fields[4]), fields[dash + 1], unescapePath(fields[dash + 2])});
    }
    return mounts;
}

// The result points into mounts, so it must not outlive that list.
const Mount* mountOfDevice(dev_t device, const QList<Mount>& mounts) {
    for (qsizetype i = mounts.size() - 1; i >= 0; --i)
        if (mounts[i].device == device)
            return &mounts[i];
    return nullptr;
}

QList<Mount> currentMounts() {
    QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
    // A failed open gives an empty list, not an error.
    return mountsFromMountInfo(mountInfo.open(QIODevice::ReadOnly) ? mountInfo.readAll() : QByteArray());
}

} // namespace host
