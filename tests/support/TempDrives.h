#pragma once

#include "host/linux/LinuxFileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <functional>

namespace testing {

// Temporary folders standing for drives: letter c is <tmp>/c, d is <tmp>/d, and so on.
class TempDrives {
    QTemporaryDir dir_; // first: everything below lives in it

public:
    explicit TempDrives(const QString& letters = QStringLiteral("cde"));

    // The native folder of a drive-letter path such as "d:\foto\jan" (for making and reading fixtures).
    QString native(const QString& driveLetterPath) const;
    const QString& root() const { return root_; }

    host::LinuxFileSystem real;

private:
    static host::DriveTable tableFor(const QString& root, const QString& letters);
    QString root_;
};

// Makes a file (and its folders) with the given content and, when valid, modification time.
void createFile(const QString& nativePath, const QByteArray& bytes, const QDateTime& mtime = {});
void createFolder(const QString& nativePath);
QByteArray readFile(const QString& nativePath);
// Modification time to the nanosecond, as a count since the epoch.
qint64 mtimeNs(const QString& nativePath);
void setMtime(const QString& nativePath, const QDateTime& mtime);

// The number of the host error that action raised, or 0 when it raised none.
int errorOf(const std::function<void()>& action);
// The temporary files of the copy left in a native folder.
QStringList leftovers(const QString& nativeFolder);

} // namespace testing
