#pragma once

// Small helpers shared by the copy tests: a readable picture of a folder tree on disk.

#include "support/Fixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace testing {

// One line per file below root: relative path, size, content hash and modification time to the
// nanosecond. Two trees with equal pictures hold the same files with the same contents and times.
inline QStringList filesPicture(const QString& root) {
    QStringList lines;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        lines.append(QDir(root).relativeFilePath(path) + QLatin1Char(' ') + QString::number(bytes.size()) +
                     QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()) +
                     QLatin1Char(' ') + QString::number(mtimeNs(path)));
    }
    lines.sort();
    return lines;
}

// The folders below root, by relative path.
inline QStringList foldersPicture(const QString& root) {
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(QDir(root).relativeFilePath(it.next()));
    folders.sort();
    return folders;
}

// Gives a file a modification time with nanoseconds, which a copy must keep exactly.
inline void setMtimeNs(const QString& nativePath, qint64 seconds, long nanoseconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                      {static_cast<time_t>(seconds), nanoseconds}};
    if (utimensat(AT_FDCWD, QFile::encodeName(nativePath).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot set the time of %s", qPrintable(nativePath));
}

// Makes the files below root, each with its own content and a modification time with nanoseconds.
inline void makeFiles(const QString& nativeRoot, const QStringList& relativePaths) {
    qint64 seconds = 1600000000;
    long nanoseconds = 123456789;
    for (const QString& relative : relativePaths) {
        const QString path = nativeRoot + QLatin1Char('/') + relative;
        createFile(path,
                   relative.endsWith(QLatin1String("empty")) ? QByteArray() : relative.toUtf8().repeated(3));
        setMtimeNs(path, seconds += 3600, nanoseconds += 1000);
    }
}

// A window like FormFixture's, on a file-system double of the test's own making that wraps the real
// file system of temporary drives, and on a toolkit double of its own.
template <typename FileSystemDouble, typename ToolkitDouble = host::RecordingToolkit,
          typename ClockDouble = host::SystemClock>
class WindowOn {
    TempDrives drives_; // first: the double wraps its file system

public:
    explicit WindowOn(const QString& letters = QStringLiteral("cde"))
        : drives_(letters)
        , fs(drives_.real) {
        form = std::make_unique<frmDravelin>(fs, toolkit, clock);
        form->show();
        QTest::qWait(0);
        form->Form_Activate();
    }
    QString native(const QString& driveLetterPath) const { return drives_.native(driveLetterPath); }

    FileSystemDouble fs;
    ToolkitDouble toolkit;
    ClockDouble clock;
    std::unique_ptr<frmDravelin> form;
};

} // namespace testing
