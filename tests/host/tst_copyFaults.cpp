// The file copy under faults: failing writes, a source that changes or changes its kind while it is
// copied, sparse files, leftovers of a killed run, and a file system that keeps times to the second.
#include "host/HostError.h"
#include "host/linux/TemporaryFiles.h"
#include "support/CoarseClock.h"
#include "support/ImageDrive.h"
#include "support/TempDrives.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <array>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using host::TemporaryFiles;
using testing::createFile;
using testing::createFolder;
using testing::errorOf;
using testing::leftovers;
using testing::readFile;

Q_DECLARE_METATYPE(host::TemporaryFiles)

namespace {

const QDateTime kOld = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789));

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

struct stat statOf(const QString& path) {
    struct stat st {};
    ::stat(encoded(path).constData(), &st);
    return st;
}

void addTemporaryRows() {
    QTest::addColumn<TemporaryFiles>("temporaries");
    QTest::newRow("unnamed temporary") << TemporaryFiles::UnnamedWherePossible;
    QTest::newRow("named temporary") << TemporaryFiles::NamedOnly;
}

} // namespace

class TestCopyFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A write past the file-size limit then fails with EFBIG instead of ending the process.
        std::signal(SIGXFSZ, SIG_IGN);
    }

    // Every path to the target's name: a copy written without a name, and one under a hidden name.
    void copyKeepsContentTimeAndMode_data() { addTemporaryRows(); }
    void copyKeepsContentTimeAndMode() {
        QFETCH(TemporaryFiles, temporaries);
        testing::TempDrives drives;
        drives.real.copySeams().temporaries = temporaries;
        for (const bool targetExists : {false, true}) {
            createFile(drives.native("c:\\f.bin"), QByteArray(200000, 'q'), kOld);
            QVERIFY(chmod(encoded(drives.native("c:\\f.bin")).constData(), 0640) == 0);
            if (targetExists)
                createFile(drives.native("d:\\f.bin"), "older");
            drives.real.copyFile("c:\\f.bin", "d:\\f.bin");
            QCOMPARE(readFile(drives.native("d:\\f.bin")), QByteArray(200000, 'q'));
            QCOMPARE(testing::mtimeNs(drives.native("d:\\f.bin")),
                     testing::mtimeNs(drives.native("c:\\f.bin")));
            QCOMPARE(statOf(drives.native("d:\\f.bin")).st_mode & 07777, mode_t(0640));
            QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
        }
    }

    // A write that fails half-way (the file-size limit holds for root too) keeps the earlier target
    // and leaves nothing behind.
    void failedWriteKeepsTheEarlierTarget_data() { addTemporaryRows(); }
    void failedWriteKeepsTheEarlierTarget() {
        QFETCH(TemporaryFiles, temporaries);
        testing::TempDrives drives;
        drives.real.copySeams().temporaries = temporaries;
        createFile(drives.native("c:\\big.bin"), QByteArray(qsizetype{512} * 1024, 'b'));
        createFile(drives.native("d:\\big.bin"), "earlier version", kOld);
        struct rlimit old {};
        getrlimit(RLIMIT_FSIZE, &old);
        const struct rlimit small { rlim_t{64} * 1024, old.rlim_max };
        QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
        const int number = errorOf([&] { drives.real.copyFile("c:\\big.bin", "d:\\big.bin"); });
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(number, host::errors::FileTooLarge);
        QCOMPARE(readFile(drives.native("d:\\big.bin")), QByteArray("earlier version"));
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // A source changed while it is copied is copied again; one that keeps changing is reported, and
    // the earlier target stays.
    void sourceChangingWhileCopied_data() {
        QTest::addColumn<int>("changes");
        QTest::addColumn<QByteArray>("expected");
        QTest::addColumn<int>("number");
        QTest::newRow("truncated once") << 1 << QByteArray(100000, 'n') << 0;
        QTest::newRow("rewritten every time")
            << 1000 << QByteArray("earlier version") << host::errors::SourceChanged;
    }
    void sourceChangingWhileCopied() {
        QFETCH(int, changes);
        QFETCH(QByteArray, expected);
        QFETCH(int, number);
        testing::TempDrives drives;
        const QString source = drives.native("c:\\log.txt");
        createFile(source, QByteArray(300000, 'o'), kOld);
        createFile(drives.native("d:\\log.txt"), "earlier version", kOld);
        // In slices also where the temporary folder could clone the file in one call.
        drives.real.copySeams().tryClone = false;
        drives.real.copySeams().sliceBytes = qint64{64} * 1024;
        int done = 0;
        drives.real.copySeams().afterSlice = [&](qint64 moved) {
            // Between two reads of the first slice another program writes a new, shorter version.
            if (moved == qint64{64} * 1024 && done++ < changes)
                createFile(source, QByteArray(100000, 'n'), kOld);
        };
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\log.txt", "d:\\log.txt"); }), number);
        QCOMPARE(readFile(drives.native("d:\\log.txt")), expected);
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // Times compare to the second: a source written again right after its copy must still show as
    // changed, or "only where needed" would never copy the new version.
    void rewriteRightAfterTheCopyShows() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\note.txt"), "first");
        drives.real.copyFile("c:\\note.txt", "d:\\note.txt");
        createFile(drives.native("c:\\note.txt"), "again");
        QVERIFY(drives.real.fileTime("c:\\note.txt") != drives.real.fileTime("d:\\note.txt"));
    }

    // Files whose length says 0 but which have content are read to their real end.
    void fileWithoutLengthIsReadToItsEnd() {
        QTemporaryDir target;
        host::LinuxFileSystem fs(host::drivesAt(
            {{QLatin1Char('p'), QStringLiteral("/proc/self")}, {QLatin1Char('d'), target.path()}}));
        QCOMPARE(fs.fileLength("p:\\status"), qint64(0));
        fs.copyFile("p:\\status", "d:\\status");
        QVERIFY(readFile(target.path() + "/status").startsWith("Name:"));
    }

    // A listed file that has become something else is reported at once: never opened if it is a
    // device, never waited on if it is a FIFO.
    void sourceThatIsNoLongerAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("fifo") << "fifo";
        QTest::newRow("link to a fifo") << "link";
        QTest::newRow("character device") << "device";
        QTest::newRow("folder") << "folder";
    }
    void sourceThatIsNoLongerAFile() {
        QFETCH(QString, kind);
        testing::TempDrives drives;
        const QByteArray path = encoded(drives.native("c:\\listed"));
        if (kind == "fifo") {
            QVERIFY(mkfifo(path.constData(), 0644) == 0);
        } else if (kind == "link") {
            QVERIFY(mkfifo(encoded(drives.native("c:\\pipe")).constData(), 0644) == 0);
            QVERIFY(symlink("pipe", path.constData()) == 0);
        } else if (kind == "device") {
            if (mknod(path.constData(), S_IFCHR | 0666, makedev(1, 3)) != 0)
                QSKIP("making a device node needs the privilege to");
        } else {
            QVERIFY(mkdir(path.constData(), 0755) == 0);
        }
        createFile(drives.native("d:\\listed"), "earlier version");
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\listed", "d:\\listed"); }),
                 host::errors::NotARegularFile);
        QCOMPARE(readFile(drives.native("d:\\listed")), QByteArray("earlier version"));
    }

    // A source is opened again through the folder of the process's own descriptors. A child made by
    // fork must use its own: through its parent's, the number of its source could lead to any file of
    // the parent's, here a FIFO or a folder, which a copy never opens.
    // A source that cannot be read is named in the error, not the target, which is fine: here a file
    // of /proc that fails at its first byte.
    void sourceThatCannotBeReadIsNamed() {
        testing::TempDrives drives;
        createFolder(drives.native("c:\\"));
        createFolder(drives.native("d:\\"));
        QVERIFY(QFile::link("/proc/self/mem", drives.native("c:\\mem")));
        try {
            drives.real.copyFile("c:\\mem", "d:\\mem");
            QFAIL("the copy passed");
        } catch (const host::HostError& error) {
            QCOMPARE(error.path(), QStringLiteral("c:\\mem"));
        }
        QVERIFY(!QFileInfo::exists(drives.native("d:\\mem")));
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // During a run the folder of the files read is held open; one moved away and replaced meanwhile
    // is read at its path again, as the path is what was listed and shown.
    void sourceFolderReplacedDuringTheRun() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\src\\a.txt"), "first folder");
        createFolder(drives.native("d:\\"));
        drives.real.confineWritesTo("d:\\");
        drives.real.copyFile("c:\\src\\a.txt", "d:\\a.txt");
        QVERIFY(QDir().rename(drives.native("c:\\src"), drives.native("c:\\old")));
        createFile(drives.native("c:\\src\\b.txt"), "second folder");
        drives.real.copyFile("c:\\src\\b.txt", "d:\\b.txt");
        QCOMPARE(readFile(drives.native("d:\\b.txt")), QByteArray("second folder"));
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\src\\a.txt", "d:\\a2.txt"); }),
                 host::errors::FileNotFound);
    }

    void childOfForkOpensThroughItsOwnDescriptors() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\a.txt"), "content");
        createFolder(drives.native("d:\\"));
        drives.real.copyFile("c:\\a.txt", "d:\\first.txt"); // the parent has opened through its own
        const QByteArray fifo = encoded(drives.native("c:\\fifo"));
        QVERIFY(mkfifo(fifo.constData(), 0600) == 0);
        std::array<int, 2> go{};
        QVERIFY(pipe(go.data()) == 0);
        const pid_t child = fork();
        if (child == 0) {
            char byte = 0;
            if (read(go[0], &byte, 1) != 1)
                _exit(2);
            _exit(errorOf([&] { drives.real.copyFile("c:\\a.txt", "d:\\second.txt"); }));
        }
        QVERIFY(child > 0);
        // The numbers the child's copy will take stand for the FIFO in the parent.
        std::array<int, 8> taken{};
        for (int& fd : taken)
            fd = open(fifo.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        const auto release = qScopeGuard([&] {
            for (const int fd : taken)
                close(fd);
            close(go[0]);
            close(go[1]);
        });
        QVERIFY(write(go[1], "g", 1) == 1);
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(readFile(drives.native("d:\\second.txt")), QByteArray("content"));
    }

    // The holes of a sparse file stay holes: a large, nearly empty file costs neither time nor space.
    void sparseFileKeepsItsHoles_data() { addTemporaryRows(); }
    void sparseFileKeepsItsHoles() {
        QFETCH(TemporaryFiles, temporaries);
        testing::TempDrives drives;
        drives.real.copySeams().temporaries = temporaries;
        const QString source = drives.native("c:\\disk.img");
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize(qint64(1) << 30));
            file.seek(qint64(300) << 20);
            file.write(QByteArray(4096, 'd'));
            file.seek((qint64(1) << 30) - 4096);
            file.write(QByteArray(4096, 'e'));
        }
        const struct stat from = statOf(source);
        if (from.st_blocks * 512 >= from.st_size)
            QSKIP("this file system does not keep holes");
        drives.real.copyFile("c:\\disk.img", "d:\\disk.img");
        const struct stat to = statOf(drives.native("d:\\disk.img"));
        QCOMPARE(to.st_size, from.st_size);
        QVERIFY2(to.st_blocks <= from.st_blocks + 64, qPrintable(QString::number(to.st_blocks)));
        QFile copy(drives.native("d:\\disk.img"));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        copy.seek(qint64(300) << 20);
        QCOMPARE(copy.read(4096), QByteArray(4096, 'd'));
        copy.seek((qint64(1) << 30) - 4096);
        QCOMPARE(copy.read(4096), QByteArray(4096, 'e'));
        copy.seek(qint64(100) << 20);
        QCOMPARE(copy.read(4096), QByteArray(4096, '\0'));
    }

    // The temporary files a killed copy left go when a run readies their folder; nothing else does:
    // not one a running copy holds, not a file of the user's whose name only looks alike, and not one
    // whose name the source holds too (the run copies it there).
    void leftoversOfAKilledRunAreRemoved_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("heldByACopy");
        QTest::addColumn<bool>("inTheSource");
        QTest::addColumn<bool>("removed");
        QTest::newRow("left by a killed copy") << ".dravelin-0123456789abcdef.part" << false << false << true;
        QTest::newRow("held by a running copy")
            << ".dravelin-00000000000000aa.part" << true << false << false;
        QTest::newRow("the user's notes") << ".dravelin-notes.part" << false << false << false;
        QTest::newRow("made by hand") << ".dravelin-mijn.part" << false << false << false;
        QTest::newRow("capitals") << ".dravelin-0123456789ABCDEF.part" << false << false << false;
        QTest::newRow("copied from the source")
            << ".dravelin-fedcba9876543210.part" << false << true << false;
    }
    void leftoversOfAKilledRunAreRemoved() {
        QFETCH(QString, name);
        QFETCH(bool, heldByACopy);
        QFETCH(bool, inTheSource);
        QFETCH(bool, removed);
        testing::TempDrives drives;
        const QString leftover = drives.native("d:\\dst\\" + name);
        createFile(leftover, QByteArray(5000, 'x'));
        createFolder(drives.native("c:\\src"));
        if (inTheSource)
            createFile(drives.native("c:\\src\\" + name), QByteArray(5000, 'x'));
        const int held = open(encoded(leftover).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        const auto release = qScopeGuard([&] { close(held); });
        if (heldByACopy)
            QVERIFY(flock(held, LOCK_SH) == 0); // as a running copy holds its draft

        drives.real.prepareTargetFolder("d:\\dst", "c:\\src");

        QCOMPARE(QFileInfo::exists(leftover), !removed);
    }

    // A folder whose listing, or whose source folder, could not be read is not taken as swept: the
    // next run into it sweeps it. Without the source, a leftover cannot be told from a copied file.
    void sweepThatCouldNotReadTriesAgain() {
        testing::TempDrives drives;
        const QString leftover = drives.native("d:\\dst\\.dravelin-0123456789abcdef.part");
        createFile(leftover, "x");
        const int folder =
            open(encoded(drives.native("d:\\dst")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(folder >= 0);
        const auto closeFolder = qScopeGuard([&] { close(folder); });
        struct stat identity {};
        QVERIFY(fstat(folder, &identity) == 0);
        // The source folder, which does not hold the leftover's name.
        const QByteArray source = encoded(drives.native("d:\\"));
        host::LeftoverSweeper sweeper;
        // No descriptor left for the listing: the lowest free one lies at the limit.
        struct rlimit limit {};
        QVERIFY(getrlimit(RLIMIT_NOFILE, &limit) == 0);
        const int lowestFree = dup(folder);
        close(lowestFree);
        struct rlimit tight = limit;
        tight.rlim_cur = static_cast<rlim_t>(lowestFree);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &tight) == 0);
        sweeper.sweep(folder, {identity.st_dev, identity.st_ino}, source);
        QVERIFY(setrlimit(RLIMIT_NOFILE, &limit) == 0);
        QVERIFY(QFileInfo::exists(leftover));

        sweeper.sweep(folder, {identity.st_dev, identity.st_ino}, source + "/missing");
        QVERIFY(QFileInfo::exists(leftover));

        sweeper.sweep(folder, {identity.st_dev, identity.st_ino}, source);
        QVERIFY(!QFileInfo::exists(leftover));
    }

    // A copy under a temporary name holds it locked while it writes: the sweep of another program
    // that readies the same folder meanwhile leaves it alone, and the copy completes.
    void runningCopySurvivesAnotherSweep() {
        testing::TempDrives drives;
        drives.real.copySeams().temporaries = TemporaryFiles::NamedOnly;
        drives.real.copySeams().tryClone = false;
        drives.real.copySeams().sliceBytes = qint64{64} * 1024;
        createFile(drives.native("c:\\big.bin"), QByteArray(300000, 'b'));
        createFolder(drives.native("d:\\"));
        host::LinuxFileSystem other(host::drivesAt(
            {{QLatin1Char('c'), drives.native("c:\\")}, {QLatin1Char('d'), drives.native("d:\\")}}));
        int sweeps = 0;
        drives.real.copySeams().afterSlice = [&](qint64) {
            if (sweeps++ == 0) {
                QCOMPARE(leftovers(drives.native("d:\\")).size(), 1);
                other.prepareTargetFolder("d:\\", "c:\\");
                QCOMPARE(leftovers(drives.native("d:\\")).size(), 1);
            }
        };
        drives.real.copyFile("c:\\big.bin", "d:\\big.bin");
        QVERIFY(sweeps > 0);
        QCOMPARE(readFile(drives.native("d:\\big.bin")), QByteArray(300000, 'b'));
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // A copy stands closed under a temporary name for a moment before it takes the target's: one
    // written under a hidden name, and one written without a name that replaces a file. A sweep of
    // another program in that moment leaves it alone, and the copy completes.
    void closedDraftSurvivesAnotherSweep_data() {
        QTest::addColumn<TemporaryFiles>("temporaries");
        QTest::addColumn<bool>("replacing");
        QTest::newRow("unnamed, replacing") << TemporaryFiles::UnnamedWherePossible << true;
        QTest::newRow("named, replacing") << TemporaryFiles::NamedOnly << true;
        QTest::newRow("named, new name") << TemporaryFiles::NamedOnly << false;
    }
    void closedDraftSurvivesAnotherSweep() {
        QFETCH(TemporaryFiles, temporaries);
        QFETCH(bool, replacing);
        testing::TempDrives drives;
        drives.real.copySeams().temporaries = temporaries;
        createFile(drives.native("c:\\a.txt"), "new version");
        if (replacing)
            createFile(drives.native("d:\\a.txt"), "earlier version");
        host::LinuxFileSystem other(host::drivesAt(
            {{QLatin1Char('c'), drives.native("c:\\")}, {QLatin1Char('d'), drives.native("d:\\")}}));
        int sweeps = 0;
        drives.real.copySeams().beforeRenaming = [&] {
            ++sweeps;
            QCOMPARE(leftovers(drives.native("d:\\")).size(), 1);
            other.prepareTargetFolder("d:\\", "c:\\");
            QCOMPARE(leftovers(drives.native("d:\\")).size(), 1);
        };
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\a.txt", "d:\\a.txt"); }), 0);
        QCOMPARE(sweeps, 1);
        QCOMPARE(readFile(drives.native("d:\\a.txt")), QByteArray("new version"));
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // Where renaming over a file removes that file first (SMB shares), the earlier file is moved aside
    // until the copy has its name: a naming that fails puts it back, and one that succeeds leaves
    // nothing of the program's own.
    void replacementKeepsTheEarlierFileAside_data() {
        QTest::addColumn<bool>("namingFails");
        QTest::newRow("named") << false;
        QTest::newRow("naming fails") << true;
    }
    void replacementKeepsTheEarlierFileAside() {
        QFETCH(bool, namingFails);
        testing::TempDrives drives;
        drives.real.copySeams().temporaries = TemporaryFiles::NamedOnly;
        drives.real.copySeams().moveEarlierAside = true;
        createFile(drives.native("c:\\a.txt"), "new version", kOld);
        createFile(drives.native("d:\\a.txt"), "earlier version");
        drives.real.copySeams().beforeRenaming = [&] {
            // The draft vanishes from under the copy, as a server that refuses the naming leaves it.
            if (namingFails)
                for (const QString& draft : leftovers(drives.native("d:\\")))
                    QFile::remove(drives.native("d:\\" + draft));
        };
        const int number = errorOf([&] { drives.real.copyFile("c:\\a.txt", "d:\\a.txt"); });
        QCOMPARE(number, namingFails ? host::errors::FileNotFound : 0);
        QCOMPARE(readFile(drives.native("d:\\a.txt")),
                 namingFails ? QByteArray("earlier version") : QByteArray("new version"));
        if (!namingFails)
            QCOMPARE(QFileInfo(drives.native("d:\\a.txt")).lastModified(), kOld);
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // What a replacement killed while the earlier file stood aside leaves is settled by the next run
    // into the folder: put back where its name is free, removed where the new version took the name,
    // and left alone where the source holds a file of that very name.
    void killedReplacementIsSettled_data() {
        QTest::addColumn<bool>("nameTaken");
        QTest::addColumn<bool>("inTheSource");
        QTest::addColumn<QByteArray>("atTheName");
        QTest::addColumn<bool>("asideStays");
        QTest::newRow("killed before the naming") << false << false << QByteArray("earlier") << false;
        QTest::newRow("killed after the naming") << true << false << QByteArray("new") << false;
        QTest::newRow("copied from the source") << false << true << QByteArray() << true;
    }
    void killedReplacementIsSettled() {
        QFETCH(bool, nameTaken);
        QFETCH(bool, inTheSource);
        QFETCH(QByteArray, atTheName);
        QFETCH(bool, asideStays);
        testing::TempDrives drives;
        const QString asideName = ".dravelin-0123456789abcdef.was-verslag.txt";
        createFile(drives.native("d:\\dst\\" + asideName), "earlier");
        if (nameTaken)
            createFile(drives.native("d:\\dst\\verslag.txt"), "new");
        createFolder(drives.native("c:\\src"));
        if (inTheSource)
            createFile(drives.native("c:\\src\\" + asideName), "earlier");

        drives.real.prepareTargetFolder("d:\\dst", "c:\\src");

        QCOMPARE(QFileInfo::exists(drives.native("d:\\dst\\" + asideName)), asideStays);
        if (atTheName.isEmpty())
            QVERIFY(!QFileInfo::exists(drives.native("d:\\dst\\verslag.txt")));
        else
            QCOMPARE(readFile(drives.native("d:\\dst\\verslag.txt")), atTheName);
    }

    // A large source cut short while it is copied shows its new length a moment before its new times
    // (the kernel frees the blocks between the two): the copy is of one version with that version's
    // time, never the short content with the long version's time.
    void sourceCutShortWhileCopied() {
        testing::TempDrives drives;
        const QString source = drives.native("c:\\big.bin");
        createFile(source, QByteArray(qsizetype{128} << 20, 'b'), kOld);
        drives.real.copySeams().tryClone = false;
        std::thread cutter;
        drives.real.copySeams().afterSlice = [&](qint64) {
            if (!cutter.joinable())
                cutter = std::thread([&] { QVERIFY(::truncate(encoded(source).constData(), 1 << 20) == 0); });
        };
        const int number = errorOf([&] { drives.real.copyFile("c:\\big.bin", "d:\\big.bin"); });
        cutter.join();
        QVERIFY2(number == 0 || number == host::errors::SourceChanged, qPrintable(QString::number(number)));
        if (number == 0) {
            QCOMPARE(readFile(drives.native("d:\\big.bin")), readFile(source));
            QCOMPARE(statOf(drives.native("d:\\big.bin")).st_mtim.tv_sec, statOf(source).st_mtim.tv_sec);
        }
    }

    // A large target folder is looked through for leftovers in parts, the window turning between
    // them, and its leftover still goes.
    void largeFolderIsSweptInParts() {
        testing::TempDrives drives;
        createFolder(drives.native("c:\\src"));
        const QString folder = drives.native("d:\\dst");
        createFolder(folder);
        const int held = open(encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QVERIFY(held >= 0);
        for (int i = 0; i < 10000; ++i) {
            const int file =
                openat(held, qPrintable(QStringLiteral("f%1").arg(i)), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            QVERIFY(file >= 0);
            close(file);
        }
        close(held);
        createFile(folder + "/.dravelin-0123456789abcdef.part", "x");
        int pauses = 0;

        drives.real.prepareTargetFolder("d:\\dst", "c:\\src", [&] { ++pauses; });

        QVERIFY2(pauses >= 2, qPrintable(QString::number(pauses)));
        QVERIFY(leftovers(folder).isEmpty());
    }

    // Where times move in whole seconds, a change in the same second as a reading leaves the folder's
    // times as they were: a listing must still show it.
    void wholeSecondFileSystem() {
        testing::TempDrives drives;
        testing::ImageDrive image(testing::ImageKind::Ext2WholeSeconds, drives.native("e:\\"));
        if (!image.mounted())
            QSKIP(qPrintable(QStringLiteral("no whole-second file system here: ") + image.whyNot()));
        bool sameSecond = false;
        // A loaded machine may lose a second now and then: only one attempt needs to fit.
        for (int attempt = 0; attempt < 10 && !sameSecond; ++attempt) {
            const QString folder = QStringLiteral("e:\\try") + QString::number(attempt);
            QVERIFY(mkdir(encoded(drives.native(folder)).constData(), 0755) == 0);
            const time_t second = testing::waitForFreshSecond();
            QVERIFY(mkdir(encoded(drives.native(folder + "\\one")).constData(), 0755) == 0);
            QCOMPARE(drives.real.subfolderNames(folder), QStringList{"one"});
            QVERIFY(mkdir(encoded(drives.native(folder + "\\two")).constData(), 0755) == 0);
            const QStringList names = drives.real.subfolderNames(folder);
            sameSecond = testing::coarseSecond() == second;
            if (sameSecond)
                QCOMPARE(names, (QStringList{"one", "two"}));
        }
        QVERIFY2(sameSecond, "the machine was too slow to make three steps within one second");

        // A file copied from it and written again right away shows as changed.
        createFile(drives.native("e:\\note.txt"), "first");
        drives.real.copyFile("e:\\note.txt", "d:\\note.txt");
        createFile(drives.native("e:\\note.txt"), "again");
        QVERIFY(drives.real.fileTime("e:\\note.txt") != drives.real.fileTime("d:\\note.txt"));
    }
};

QTEST_GUILESS_MAIN(TestCopyFaults)
#include "tst_copyFaults.moc"
