// The flush at the end of a run: every file system the run wrote is put on the disk once, none it did
// not write, and a failed write-back is raised as the error it is.
#include "host/HostError.h"
#include "support/SmallFileSystem.h"
#include "support/TempDrives.h"
#include "support/UndoAtTheEnd.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using testing::createFile;
using testing::errorOf;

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
};

QTEST_GUILESS_MAIN(TestFlush)
#include "tst_flush.moc"
