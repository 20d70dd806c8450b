#pragma once

// Folder trees on disk for the copy tests: made with exact times, and pictured for comparison.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace testing {

// Makes the files below root, each with its own content and a modification time with nanoseconds.
// A file whose name ends in "empty" stays empty.
void makeFiles(const QString& nativeRoot, const QStringList& relativePaths);
// Content of the given size that counts up in numbers of eight digits: no two blocks alike, so a part
// copied to the wrong place or left out shows.
QByteArray countingBytes(qint64 size);
// Gives a file a modification time with nanoseconds, which a copy must keep exactly.
void setMtimeNs(const QString& nativePath, qint64 seconds, long nanoseconds);

// One line per file below root: relative path, size, content hash and modification time to the
// nanosecond. Two trees with equal pictures hold the same files with the same contents and times.
QStringList filesPicture(const QString& root);
// The folders below root, by relative path.
QStringList foldersPicture(const QString& root);

// The relative paths of the files in a picture.
QStringList names(const QStringList& picture);
// The lines of a picture whose file is one of the given relative paths.
QStringList only(const QStringList& picture, const QStringList& relativePaths);

} // namespace testing
