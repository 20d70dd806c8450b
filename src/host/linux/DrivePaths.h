#pragma once

#include "host/PathTexts.h"
#include "host/linux/DriveTable.h"
#include "host/linux/NameCodec.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <utility>

namespace host {

// The native path of name in folder.
inline QByteArray joinNative(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A drive-letter path taken apart: its drive and the names below the drive's root, exactly as given.
struct PathParts {
    const Drive* drive = nullptr;
    QStringList names;

    // The drive-letter text of the first count names ("c:\" for none).
    QString text(qsizetype count) const {
        QString text = QString(drive->letter) + QStringLiteral(":\\");
        for (qsizetype i = 0; i < count; ++i)
            text = joinPath(text, names[i]);
        return text;
    }
    QString text() const { return text(names.size()); }

    QByteArray native(qsizetype count) const {
        QByteArray native = drive->nativeRoot;
        for (qsizetype i = 0; i < count; ++i)
            native = joinNative(native, names::toNative(names[i]));
        return native;
    }
    QByteArray native() const { return native(names.size()); }
};

// The error number of a folder that could not be reached, from its errno: a name missing on the way
// is a path not found.
int folderErrorFor(int err);

// The drive-letter paths of one drive table: which drive a path names, and the path taken apart.
// PathParts point into the table, so they belong to it until the table is replaced.
class DrivePaths {
public:
    explicit DrivePaths(DriveTable drives)
        : drives_(std::move(drives)) {}

    const DriveTable& drives() const { return drives_; }
    void replaceDrives(DriveTable drives) { drives_ = std::move(drives); }

    // The drive of a path's letter; none where the table has no such drive.
    const Drive* driveOf(const QString& path) const;
    // The path taken apart; a path of no drive is DriveNotReady, one without its colon or with "." or
    // ".." among its names PathNotFound.
    PathParts parse(const QString& path) const;

private:
    DriveTable drives_;
};

} // namespace host
