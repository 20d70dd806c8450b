#include "support/TempDrives.h"

#include "host/HostError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>

namespace testing {

host::DriveTable TempDrives::tableFor(const QString& root, const QString& letters) {
    QList<QPair<QChar, QString>> pairs;
    for (QChar letter : letters) {
        const QString folder = root + QLatin1Char('/') + letter;
        QDir().mkpath(folder);
        pairs.append({letter, folder});
    }
    return host::drivesAt(pairs);
}

TempDrives::TempDrives(const QString& letters)
    : real(tableFor(dir_.path(), letters))
    , root_(dir_.path()) {}

QString TempDrives::native(const QString& driveLetterPath) const {
    QString rest = driveLetterPath.mid(2); // after "c:"
    rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (rest.endsWith(QLatin1Char('/')) && rest.size() > 1)
        rest.chop(1);
    if (rest == QLatin1String("/"))
        rest.clear();
    return root_ + QLatin1Char('/') + driveLetterPath.at(0).toLower() + rest;
}

void createFolder(const QString& nativePath) {
    QDir().mkpath(nativePath);
}

void createFile(const QString& nativePath, const QByteArray& bytes, const QDateTime& mtime) {
    QDir().mkpath(QFileInfo(nativePath).path());
    QFile file(nativePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create %s", qPrintable(nativePath));
    file.write(bytes);
    file.close();
    if (mtime.isValid())
        setMtime(nativePath, mtime);
}

void setMtime(const QString& nativePath, const QDateTime& mtime) {
    const qint64 ms = mtime.toMSecsSinceEpoch();
    const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    if (utimensat(AT_FDCWD, QFile::encodeName(nativePath).constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        qFatal("cannot set time of %s", qPrintable(nativePath));
}

QByteArray readFile(const QString& nativePath) {
    QFile file(nativePath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

qint64 mtimeNs(const QString& nativePath) {
    struct stat st {};
    if (stat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

int errorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const host::HostError& error) {
        return error.number();
    }
    return 0;
}

QStringList leftovers(const QString& nativeFolder) {
    return QDir(nativeFolder).entryList({".dravelin-*"}, QDir::Files | QDir::Hidden | QDir::System);
}

} // namespace testing
