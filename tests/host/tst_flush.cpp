// The flush at the end of a run: every file system the run wrote is put on the disk once, none it did
// not write, and a failed write-back is raised as the error it is. Through FUSE, whose syncfs reaches
// neither a server nor an image, each copy is put on the disk before it takes its name, and the image
// or device a driver serves is put on the disk after the drive.
#include "host/HostError.h"
#include "host/linux/FuseDrives.h"
#include "support/ImageDrive.h"
#include "support/SmallFileSystem.h"
#include "support/TempDrives.h"
#include "support/UndoAtTheEnd.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <vector>

using testing::createFile;
using testing::errorOf;
using testing::ImageKind;

Q_DECLARE_METATYPE(testing::ImageKind)

namespace {

// Written long ago, so that no copy waits for the second of its time to pass.
const QDateTime kOld = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));

dev_t deviceOf(const QString& nativePath) {
    struct stat st {};
    if (::stat(QFile::encodeName(nativePath).constData(), &st) != 0)
        return 0;
    return st.st_dev;
}

// What the flush asked of the disk: the device of every folder it was given, in order.
struct Flushes {
    std::vector<dev_t> devices;
    // What every call answers: 0, or the errno of its failure.
    int failure = 0;

    void watch(host::LinuxFileSystem& fs) {
        fs.copySeams().syncFileSystem = [this](int fd) {
            struct stat st {};
            devices.push_back(::fstat(fd, &st) == 0 ? st.st_dev : 0);
            if (failure == 0)
                return 0;
            errno = failure;
            return -1;
        };
    }
};

// Where a test writes: the machine's own file system, a tmpfs, or an image through FUSE.
enum class Place { Own, Tmpfs, Image };

// d:\ as the row asks: left as it is, a tmpfs, or an image mounted through its FUSE driver.
struct TargetDrive {
    TargetDrive(Place place, ImageKind kind, const testing::TempDrives& drives) {
        if (place == Place::Tmpfs)
            tmpfs.emplace(drives.native("d:\\"), "8m");
        else if (place == Place::Image)
            image.emplace(kind, drives.native("d:\\"));
    }
    bool mounted() const { return tmpfs ? tmpfs->mounted() : !image || image->mounted(); }
    QString whyNot() const { return tmpfs ? tmpfs->whyNot() : image ? image->whyNot() : QString(); }

    std::optional<testing::SmallFileSystem> tmpfs;
    std::optional<testing::ImageDrive> image;
};

// What each copy asked before it took its name: the targets it looked at, each with whether its name
// already showed the new copy (it must not).
struct FileSyncs {
    QStringList looked;
    int failure = 0; // what every call answers: 0, or the errno of its failure

    void watch(testing::TempDrives& drives, const QStringList& targets) {
        drives.real.copySeams().syncFile = [this, &drives, targets](int fd) {
            const QString target = drives.native(targets[looked.size() % targets.size()]);
            struct stat draft {};
            struct stat named {};
            const bool shows = ::fstat(fd, &draft) == 0 &&
                               ::stat(QFile::encodeName(target).constData(), &named) == 0 &&
                               named.st_ino == draft.st_ino;
            looked.append(QFileInfo(target).fileName() + (shows ? " already named" : ""));
            if (failure == 0)
                return 0;
            errno = failure;
            return -1;
        };
    }
};

// What the flush put on the disk, in order: "file system", then "image" and "device" for the image
// and loop device given. Other files a driver holds open for writing are put on the disk too, and not
// noted: a driver started by a test under ctest holds ctest's own log open.
struct BackingSyncs {
    QStringList calls;
    int failure = 0;

    void watch(host::LinuxFileSystem& fs, const QString& image, const QString& device) {
        fs.copySeams().syncFileSystem = [this](int) {
            calls.append(QStringLiteral("file system"));
            return 0;
        };
        fs.copySeams().syncBackingStore = [this, image, device](int fd) {
            struct stat st {};
            struct stat imageSt {};
            struct stat deviceSt {};
            ::fstat(fd, &st);
            if (S_ISREG(st.st_mode) && ::stat(QFile::encodeName(image).constData(), &imageSt) == 0 &&
                imageSt.st_ino == st.st_ino && imageSt.st_dev == st.st_dev)
                calls.append(QStringLiteral("image"));
            else if (S_ISBLK(st.st_mode) && ::stat(QFile::encodeName(device).constData(), &deviceSt) == 0 &&
                     deviceSt.st_rdev == st.st_rdev)
                calls.append(QStringLiteral("device"));
            if (failure == 0)
                return 0;
            errno = failure;
            return -1;
        };
    }
};

} // namespace

class TestFlush : public QObject {
    Q_OBJECT
private slots:
    // What a run writes, through the service, and the folders whose file systems the flush must name.
    // d:\klein is a file system of its own where the row asks for one.
    void eachFileSystemWrittenOnce_data() {
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<bool>("secondFileSystem");
        QTest::addColumn<QStringList>("flushed");
        QTest::newRow("nothing written") << QStringList() << QStringList() << false << QStringList();
        QTest::newRow("one file") << QStringList() << QStringList{"d:\\f.txt"} << false
                                  << QStringList{"d:\\"};
        QTest::newRow("one folder") << QStringList{"d:\\nieuw"} << QStringList() << false
                                    << QStringList{"d:\\"};
        QTest::newRow("files and folders of one file system")
            << QStringList{"d:\\a", "d:\\a\\b"} << QStringList{"d:\\f.txt", "d:\\a\\f.txt", "d:\\a\\b\\f.txt"}
            << false << QStringList{"d:\\"};
        QTest::newRow("two drives of one file system")
            << QStringList() << QStringList{"d:\\f.txt", "e:\\f.txt"} << false << QStringList{"d:\\"};
        QTest::newRow("two file systems")
            << QStringList() << QStringList{"d:\\f.txt", "d:\\klein\\f.txt", "d:\\g.txt"} << true
            << QStringList{"d:\\", "d:\\klein"};
        QTest::newRow("only the second file system")
            << QStringList{"d:\\klein\\map"} << QStringList{"d:\\klein\\map\\f.txt"} << true
            << QStringList{"d:\\klein"};
    }
    void eachFileSystemWrittenOnce() {
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(bool, secondFileSystem);
        QFETCH(QStringList, flushed);
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        std::optional<testing::SmallFileSystem> second;
        if (secondFileSystem) {
            second.emplace(drives.native("d:\\klein"), "8m");
            if (!second->mounted())
                QSKIP(qPrintable(second->whyNot()));
            QVERIFY(deviceOf(drives.native("d:\\klein")) != deviceOf(drives.native("d:\\")));
        }
        Flushes flushes;
        flushes.watch(drives.real);
        drives.real.confineWritesTo("d:\\");
        for (const QString& folder : folders)
            drives.real.createFolder(folder, QString());
        for (const QString& file : files)
            drives.real.copyFile("c:\\f.txt", file);

        drives.real.flushWrites({});

        std::vector<dev_t> expected;
        for (const QString& folder : flushed)
            expected.push_back(deviceOf(drives.native(folder)));
        std::vector<dev_t> devices = flushes.devices;
        std::sort(devices.begin(), devices.end());
        std::sort(expected.begin(), expected.end());
        QCOMPARE(devices, expected);

        // What was flushed is not flushed again: not in the same run, not in the next.
        flushes.devices.clear();
        drives.real.flushWrites({});
        drives.real.confineWritesTo("d:\\");
        drives.real.flushWrites({});
        QCOMPARE(flushes.devices, std::vector<dev_t>());
    }

    // A write-back the disk could not make is the run's failure, also when the files were all written.
    void failedWriteBackIsRaised_data() {
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("number");
        QTest::newRow("input/output error") << EIO << host::errors::WriteBackFailed;
        QTest::newRow("disk full") << ENOSPC << host::errors::DiskFull;
        QTest::newRow("quota exceeded") << EDQUOT << host::errors::DiskFull;
    }
    void failedWriteBackIsRaised() {
        QFETCH(int, failure);
        QFETCH(int, number);
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        Flushes flushes;
        flushes.failure = failure;
        flushes.watch(drives.real);
        drives.real.confineWritesTo("d:\\");
        drives.real.copyFile("c:\\f.txt", "d:\\f.txt");
        QString path;
        int raised = 0;

        try {
            drives.real.flushWrites({});
        } catch (const host::HostError& error) {
            raised = error.number();
            path = error.path();
        }

        QCOMPARE(raised, number);
        QCOMPARE(path, QStringLiteral("d:\\"));
        QCOMPARE(flushes.devices.size(), size_t{1});
    }

    // A file system whose write-back fails does not keep the others' from the disk.
    void failureFlushesTheOthersStill() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        const testing::SmallFileSystem second(drives.native("d:\\klein"), "8m");
        if (!second.mounted())
            QSKIP(qPrintable(second.whyNot()));
        Flushes flushes;
        flushes.failure = EIO;
        flushes.watch(drives.real);
        drives.real.confineWritesTo("d:\\");
        drives.real.copyFile("c:\\f.txt", "d:\\f.txt");
        drives.real.copyFile("c:\\f.txt", "d:\\klein\\f.txt");

        QCOMPARE(errorOf([&] { drives.real.flushWrites({}); }), host::errors::WriteBackFailed);

        QCOMPARE(flushes.devices.size(), size_t{2});
    }

    // Each copy onto a FUSE drive is put on the disk while it has no name yet, new or replacing; on
    // Linux's own file systems none is: their flush at the end reaches the disk.
    void eachCopySyncedThroughFuseOnly_data() {
        QTest::addColumn<Place>("place");
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<bool>("synced");
        QTest::newRow("the machine's own") << Place::Own << ImageKind::FatThroughFuse << false;
        QTest::newRow("tmpfs") << Place::Tmpfs << ImageKind::FatThroughFuse << false;
        QTest::newRow("ext2 by the kernel") << Place::Image << ImageKind::Ext2WholeSeconds << false;
        QTest::newRow("FAT through FUSE") << Place::Image << ImageKind::FatThroughFuse << true;
        QTest::newRow("NTFS through FUSE") << Place::Image << ImageKind::NtfsThroughFuse << true;
    }
    void eachCopySyncedThroughFuseOnly() {
        QFETCH(Place, place);
        QFETCH(ImageKind, kind);
        QFETCH(bool, synced);
        testing::TempDrives drives;
        const TargetDrive target(place, kind, drives);
        if (!target.mounted())
            QSKIP(qPrintable(target.whyNot()));
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        createFile(drives.native("d:\\b.txt"), "oud", kOld);
        const QStringList targets{"d:\\a.txt", "d:\\b.txt", "d:\\map\\c.txt"};
        FileSyncs syncs;
        syncs.watch(drives, targets);
        drives.real.confineWritesTo("d:\\");
        drives.real.createFolder("d:\\map", QString());

        for (const QString& file : targets)
            drives.real.copyFile("c:\\f.txt", file);

        QCOMPARE(syncs.looked, synced ? (QStringList{"a.txt", "b.txt", "c.txt"}) : QStringList());
        for (const QString& file : targets)
            QCOMPARE(testing::readFile(drives.native(file)), QByteArray("inhoud"));
        drives.real.flushWrites({});
    }

    // A copy that FUSE could not put on the disk is that file's failure: it does not take its name, a
    // file it was to replace stays as it was, and nothing of it is left.
    void failedFileSyncFailsThatFile() {
        testing::TempDrives drives;
        const TargetDrive target(Place::Image, ImageKind::FatThroughFuse, drives);
        if (!target.mounted())
            QSKIP(qPrintable(target.whyNot()));
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        createFile(drives.native("d:\\oud.txt"), "oud", kOld);
        FileSyncs syncs;
        syncs.failure = EIO;
        syncs.watch(drives, {"d:\\nieuw.txt", "d:\\oud.txt"});
        drives.real.confineWritesTo("d:\\");

        for (const QString file : {"d:\\nieuw.txt", "d:\\oud.txt"}) {
            QString path;
            int raised = 0;
            try {
                drives.real.copyFile("c:\\f.txt", file);
            } catch (const host::HostError& error) {
                raised = error.number();
                path = error.path();
            }
            QCOMPARE(raised, host::errorNumberForErrno(EIO));
            QCOMPARE(path, file);
        }

        QCOMPARE(syncs.looked, (QStringList{"nieuw.txt", "oud.txt"}));
        QVERIFY(!QFileInfo::exists(drives.native("d:\\nieuw.txt")));
        QCOMPARE(testing::readFile(drives.native("d:\\oud.txt")), QByteArray("oud"));
        QVERIFY(testing::leftovers(drives.native("d:\\")).isEmpty());
    }

    // After a FUSE drive's syncfs the file or device its driver serves is put on the disk itself: the
    // image fusefat holds open, the loop device and its image under exfat-fuse and ntfs-3g, the image
    // ntfs-3g names as its source. A file system of Linux's own, also one the kernel reads from an
    // image, needs its syncfs alone.
    void flushReachesTheImage_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<QStringList>("calls");
        const QStringList viaDevice{"file system", "device", "image"};
        QTest::newRow("FAT through FUSE") << ImageKind::FatThroughFuse << QStringList{"file system", "image"};
        QTest::newRow("exFAT through FUSE") << ImageKind::ExfatThroughFuse << viaDevice;
        QTest::newRow("NTFS through FUSE") << ImageKind::NtfsThroughFuse << viaDevice;
        QTest::newRow("NTFS from the image file")
            << ImageKind::NtfsImageThroughFuse << QStringList{"file system", "image"};
        QTest::newRow("ext2 by the kernel") << ImageKind::Ext2WholeSeconds << QStringList{"file system"};
    }
    void flushReachesTheImage() {
        QFETCH(ImageKind, kind);
        QFETCH(QStringList, calls);
        testing::TempDrives drives;
        const TargetDrive target(Place::Image, kind, drives);
        if (!target.mounted())
            QSKIP(qPrintable(target.whyNot()));
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        BackingSyncs syncs;
        syncs.watch(drives.real, target.image->image(), target.image->loopDevice());
        drives.real.confineWritesTo("d:\\");
        drives.real.copyFile("c:\\f.txt", "d:\\f.txt");

        drives.real.flushWrites({});

        QCOMPARE(syncs.calls.join(", "), calls.join(", "));
    }

    // An image that could not be put on the disk fails the run's flush, as a failed syncfs does.
    void failedImageSyncIsRaised() {
        testing::TempDrives drives;
        const TargetDrive target(Place::Image, ImageKind::FatThroughFuse, drives);
        if (!target.mounted())
            QSKIP(qPrintable(target.whyNot()));
        createFile(drives.native("c:\\f.txt"), "inhoud", kOld);
        BackingSyncs syncs;
        syncs.failure = EIO;
        syncs.watch(drives.real, target.image->image(), QString());
        drives.real.confineWritesTo("d:\\");
        drives.real.copyFile("c:\\f.txt", "d:\\f.txt");

        QCOMPARE(errorOf([&] { drives.real.flushWrites({}); }), host::errors::WriteBackFailed);

        QCOMPARE(syncs.calls.join(", "), QStringLiteral("file system, image"));
    }

    // What holds a FUSE drive is read from its mount: a source that is a file or a device; not a
    // server, not the driver's name without a process of that name, nothing of a file system that is
    // not FUSE, nor a source that is no file.
    void backingStoresFromTheMount() {
        const QTemporaryDir dir;
        const QByteArray image = QFile::encodeName(dir.filePath(QStringLiteral("stick.img")));
        createFile(QFile::decodeName(image), "x");
        const dev_t device = makedev(0, 4242);
        const auto found = [&](const char* type, const QByteArray& source, dev_t mounted) {
            const host::Mount mount{mounted, "/", "/media/stick", type, source};
            return host::fuseBackingStores(device, {mount}, QFile::encodeName(dir.path())).size();
        };
        QCOMPARE(found("fuse", image, device), size_t{1});
        QCOMPARE(found("fuseblk", image, device), size_t{1});
        QCOMPARE(found("fuse", image, makedev(0, 4343)), size_t{0});
        QCOMPARE(found("ext4", image, device), size_t{0});
        QCOMPARE(found("fuse.sshfs", "ann@server:/home/ann", device), size_t{0});
        QCOMPARE(found("fuse.fusefat", "fusefat", device), size_t{0});
        QCOMPARE(found("fuse", "/dev/null", device), size_t{0});
        QCOMPARE(found("fuse", image + ".missing", device), size_t{0});
    }
};

QTEST_GUILESS_MAIN(TestFlush)
#include "tst_flush.moc"
