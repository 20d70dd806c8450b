/*
 * Builds test trees with predictable contents and times, then turns a tree into sorted text lines
 * that can be compared as plain string lists. Writing and reading go through the TempDrives
 * helpers. The line filters depend on the field order that filesPicture writes: the path first,
 * then a space.
 */
#include "support/TreeFiles.h"

#include "support/TempDrives.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>

namespace testing {

namespace {

// Cuts at the first space, so "a/b.txt 21 ..." gives "a/b.txt"; paths passed through here must
// hold no space themselves.
QString relativePath(const QString& pictureLine) {
    return pictureLine.section(QLatin1Char(' '), 0, 0);
}

} // namespace

void makeFiles(const QString& nativeRoot, const QStringList& relativePaths) {
    qint64 seconds = 1600000000;
    long nanoseconds = 123456789;
    for (const QString& relative : relativePaths) {
        const QString path = nativeRoot + QLatin1Char('/') + relative;
        createFile(path,
                   relative.endsWith(QLatin1String("empty")) ? QByteArray() : relative.toUtf8().repeated(3));
        // Set after the content, since writing would renew the time. Both counters step before
        // use: the first file gets 1600003600 s and 123457789 ns, so no two files share a time.
        setMtimeNs(path, seconds += 3600, nanoseconds += 1000);
    }
}

QByteArray countingBytes(qint64 size) {
    QByteArray bytes;
    bytes.reserve(size);
    for (qint64 i = 0; bytes.size() < size; ++i)
        bytes.append(QByteArray::number(i).rightJustified(8, '0'));
    // Whole numbers can overshoot: for size 20, three make 24 bytes and the last four are cut.
    return bytes.left(size);
}

void setMtimeNs(const QString& nativePath, qint64 seconds, long nanoseconds) {
    const struct timespec times[2] = {{static_cast<time_t>(seconds), nanoseconds},
                                      {static_cast<time_t>(seconds), nanoseconds}};
    // A symbolic link gets the time itself, not its target.
    if (utimensat(AT_FDCWD, QFile::encodeName(nativePath).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot set the time of %s", qPrintable(nativePath));
}

QStringList filesPicture(const QString& root) {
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
    // QDirIterator promises no order, so equal trees could otherwise differ.
    lines.sort();
    return lines;
}

QStringList foldersPicture(const QString& root) {
    QStringList folders;
    QDirIterator it(root, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        folders.append(QDir(root).relativeFilePath(it.next()));
    folders.sort();
    return folders;
}

QStringList names(const QStringList& picture) {
    QStringList result;
    for (const QString& line : picture)
        result.append(relativePath(line));
    return result;
}

QStringList only(const QStringList& picture, const QStringList& relativePaths) {
    QStringList kept;
    for (const QString& line : picture)
        if (relativePaths.contains(relativePath(line)))
            kept.append(line);
    return kept;
}

} // namespace testing
