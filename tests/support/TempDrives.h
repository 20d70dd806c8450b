#pragma once

#include "host/linux/LinuxFileSystem.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace testing {

class FolderMounts;

// Temporary folders standing for drives: letter c is <tmp>/c, d is <tmp>/d, and so on. Drives can be
// mounted and unmounted meanwhile, as on the machine: the file system takes them up at its next
// refreshDrives, and tells a watcher of its drives of each change through the event loop.
class TempDrives {
    QTemporaryDir dir_; // first: everything below lives in it

public:
    explicit TempDrives(const QString& letters = QStringLiteral("cde"));

    // The native folder of a drive-letter path such as "d:\foto\jan" (for making and reading fixtures).
    // For a drive mounted later, give its folder as mountDrive gave it instead.
    QString native(const QString& driveLetterPath) const;
    const QString& root() const { return root_; }

    // A drive mounted now: the new folder <tmp>/<name> (name is a plain folder name). Gives it.
    QString mountDrive(const QString& name);
    // The drive with this letter is unmounted now: it leaves the drives, and its folder goes with all
    // it holds, as a pulled stick's files do.
    void unmountDrive(QChar letter);

private:
    FolderMounts* mounts_ = nullptr; // before real, which owns it

public:
    host::LinuxFileSystem real;

private:
    static host::DriveTable tableFor(const QString& root, const QString& letters);
    static std::unique_ptr<host::DriveSource> mountsFor(const QString& root, const QString& letters,
                                                        FolderMounts*& mounts);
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
