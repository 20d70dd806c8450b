/*
 * Turns folders below one temporary root into drives for a file system under test, and supplies
 * helpers to make, date and read fixture files. The constructor makes a folder per letter and
 * hands the file system both a drive table and a source of mounts, keeping a plain pointer to that
 * source. Later mounts and unmounts go through this pointer, and a watcher hears of them once the
 * event loop runs. A fixture file that cannot be opened for writing or dated ends the process
 * through qFatal.
 */
#include "support/TempDrives.h"

#include "host/HostError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>

namespace testing {

// The drives beside c: as folders, mounted and unmounted by the test. Each change is told through the
// event loop, as the machine's mount table tells it.
class FolderMounts : public host::DriveSource {
public:
    explicit FolderMounts(QList<QByteArray> roots)
        : roots_(std::move(roots)) {}

    QList<QByteArray> roots() override { return roots_; }
    // Holds one watcher at a time: a new function replaces the one before, and an empty one ends
    // the telling.
    void watch(std::function<void()> changed) override { changed_ = std::move(changed); }

    void mount(const QByteArray& root) {
        roots_.append(root);
        std::sort(roots_.begin(), roots_.end()); // in mount-point order
        tell();
    }
    void unmount(const QByteArray& root) {
        roots_.removeAll(root);
        tell();
    }

private:
    void tell() {
        // Whoever watches then, not whoever watched when it was posted.
        QMetaObject::invokeMethod(
            &context_,
            [this] {
                if (changed_)
                    changed_();
            },
            Qt::QueuedConnection);
    }

    QList<QByteArray> roots_;
    std::function<void()> changed_;
    QObject context_; // last: a posted word goes with it
};

host::DriveTable TempDrives::tableFor(const QString& root, const QString& letters) {
    QList<QPair<QChar, QString>> pairs;
    for (QChar letter : letters) {
        const QString folder = root + QLatin1Char('/') + letter;
        QDir().mkpath(folder);
        pairs.append({letter, folder});
    }
    return host::drivesAt(pairs);
}

// Leaves c: out, so "cde" gives the roots of d and e. The pointer handed out through mounts is
// good only as long as the returned source lives.
std::unique_ptr<host::DriveSource> TempDrives::mountsFor(const QString& root, const QString& letters,
                                                         FolderMounts*& mounts) {
    QList<QByteArray> roots;
    for (QChar letter : letters)
        if (letter.toLower() != QLatin1Char('c'))
            roots.append(QFile::encodeName(root + QLatin1Char('/') + letter));
    std::sort(roots.begin(), roots.end());
    auto made = std::make_unique<FolderMounts>(std::move(roots));
    mounts = made.get();
    return made;
}

// mounts_ is written while real is being made, so it must stay declared before real: otherwise its
// nullptr initialiser would run afterwards and wipe the pointer. root_ is set after real, hence
// dir_.path() in the arguments.
TempDrives::TempDrives(const QString& letters)
    : real(tableFor(dir_.path(), letters), mountsFor(dir_.path(), letters, mounts_))
    , root_(dir_.path()) {}

QString TempDrives::mountDrive(const QString& name) {
    QString folder = root_ + QLatin1Char('/') + name;
    QDir().mkpath(folder);
    mounts_->mount(QFile::encodeName(folder));
    return folder;
}

void TempDrives::unmountDrive(QChar letter) {
    const QString folder = real.nativePathForDialog(QString(letter) + QStringLiteral(":\\"));
    if (folder.isEmpty())
        qFatal("no drive %c to unmount", letter.toLatin1());
    QDir(folder).removeRecursively();
    mounts_->unmount(QFile::encodeName(folder));
}

// "D:\foto\" becomes d/foto below the root, and "c:\" becomes just c, because a lone slash is
// dropped too. The path must not be empty.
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
    // Comes after the close, since writing the bytes would move the time again.
    if (mtime.isValid())
        setMtime(nativePath, mtime);
}

void setMtime(const QString& nativePath, const QDateTime& mtime) {
    const qint64 ms = mtime.toMSecsSinceEpoch();
    // The first entry is the access time, the second the modification time; 1500 ms gives 1 s and
    // 500000000 ns. A symbolic link is dated itself, not its target.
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

// Follows a symbolic link, unlike setMtime, and gives -1 when the file cannot be examined.
qint64 mtimeNs(const QString& nativePath) {
    struct stat st {};
    if (stat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Catches host errors only; another exception passes on to the caller.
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
