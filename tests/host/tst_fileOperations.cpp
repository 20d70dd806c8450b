// File copy, folder creation, lengths, times and drive space on a Linux file system.
#include "host/HostError.h"
#include "support/SmallFileSystem.h"
#include "support/TempDrives.h"
#include "support/UndoAtTheEnd.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

using testing::createFile;
using testing::errorOf;
using testing::leftovers;
using testing::mtimeNs;
using testing::readFile;

namespace {

// The 789 ms matter: a copy that kept the time only to whole seconds would differ from its source
// when compared in nanoseconds.
const QDateTime kOld = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6, 789));
const QDateTime kNew = QDateTime(QDate(2024, 7, 8), QTime(9, 10, 11, 120));

// Keeps the permission, set-id and sticky bits and masks off the file type, so the result compares
// directly with a value such as 0751. stat follows links, so a link gives the mode of what it
// leads to. A failed stat leaves the zeroed struct as it was, so a missing path reads as mode 0
// and not as an error.
mode_t modeOf(const QString& path) {
    struct stat st {};
    stat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

// Each private slot is a test, and a slot ending in _data supplies the rows for the slot of the
// same name, which then runs once for each row. The tests make a TempDrives of their own where
// they need files, so none depends on files left by another. Calls on drives.real take
// drive-letter paths, while drives.native gives the Linux path of the same place, used to prepare
// files and to check results without the code under test.
class TestFileOperations : public QObject {
    Q_OBJECT
private slots:
    void copyKeepsContentTimeAndMode_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("new target") << QByteArray("hallo wereld") << false;
        QTest::newRow("replaces target") << QByteArray("nieuw") << true;
        QTest::newRow("empty file") << QByteArray() << false;
        // 3145745 bytes. The odd 17 on top of the 3 MiB means no buffer of an even size divides
        // the file exactly, so the last read is a short one.
        QTest::newRow("larger than one buffer") << QByteArray(3 * 1024 * 1024 + 17, 'z') << true;
    }
    void copyKeepsContentTimeAndMode() {
        QFETCH(QByteArray, content);
        QFETCH(bool, targetExists);
        testing::TempDrives drives;
        createFile(drives.native("c:\\src\\f.bin"), content, kOld);
        // The set-user-ID bit on top of 0751. It is set after the content is written, because
        // Linux can clear set-id bits when a file is written to.
        QVERIFY(chmod(QFile::encodeName(drives.native("c:\\src\\f.bin")).constData(), 04751) == 0);
        // These 26 bytes are longer than the 5 of "nieuw", so a copy that wrote over the old file
        // without cutting it off would leave a tail and fail the content check. The time differs
        // from the source's too, so a time left over from the old target shows.
        if (targetExists)
            createFile(drives.native("d:\\f.bin"), "old content that is longer", kNew);
        drives.real.copyFile("c:\\src\\f.bin", "d:\\f.bin");
        QCOMPARE(readFile(drives.native("d:\\f.bin")), content);
        // Compared with the time read back from the source rather than with kOld, so whatever
        // precision the file system stored is what the copy has to match.
        QCOMPARE(mtimeNs(drives.native("d:\\f.bin")), mtimeNs(drives.native("c:\\src\\f.bin")));
        QCOMPARE(modeOf(drives.native("d:\\f.bin")), mode_t(0751)); // never the set-id bits
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    // A copy and a new folder take their bits whatever the umask, also one set after the service was
    // made: the umask is looked at again as each run begins.
    void bitsKeptWhateverTheUmask_data() {
        QTest::addColumn<uint>("umask");
        QTest::addColumn<uint>("fileMode");
        QTest::addColumn<uint>("folderMode");
        QTest::newRow("umask 000") << 0u << 0666u << 0777u;
        // Bits that this umask would take away: a plain creation with 0664 gives 0644, and a
        // folder with 0775 gives 0755. Likewise, under 077 a file of 0640 would end as 0600 and a
        // folder of 0755 as 0700.
        QTest::newRow("umask 022") << 022u << 0664u << 0775u;
        QTest::newRow("umask 027") << 027u << 0754u << 0750u;
        QTest::newRow("umask 077") << 077u << 0640u << 0755u;
    }
    void bitsKeptWhateverTheUmask() {
        QFETCH(uint, umask);
        QFETCH(uint, fileMode);
        QFETCH(uint, folderMode);
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.bin"), "inhoud", kOld);
        testing::createFolder(drives.native("c:\\map"));
        // chmod ignores the umask, so the source has exactly the bits of the row whatever umask
        // the test was started with.
        QVERIFY(chmod(QFile::encodeName(drives.native("c:\\f.bin")).constData(), fileMode) == 0);
        QVERIFY(chmod(QFile::encodeName(drives.native("c:\\map")).constData(), folderMode) == 0);
        {
            // The umask belongs to the whole process, so it is put back when this block ends, also
            // when a call in it throws. It is changed only after drives was made, which is what
            // tests a umask set later than the service.
            const mode_t previous = ::umask(umask);
            const testing::UndoAtTheEnd restored([previous] { ::umask(previous); });
            // Has to come after the umask call: this begins the run, and the umask is looked at
            // then.
            drives.real.confineWritesTo("d:\\");
            drives.real.copyFile("c:\\f.bin", "d:\\f.bin");
            drives.real.createFolder("d:\\map", "c:\\map");
        }
        // Compared as octal text so that a failure prints modes such as 644 and 664 instead of
        // decimal numbers.
        QCOMPARE(QString::number(modeOf(drives.native("d:\\f.bin")), 8), QString::number(fileMode, 8));
        QCOMPARE(QString::number(modeOf(drives.native("d:\\map")), 8), QString::number(folderMode, 8));
    }

    void readOnlyTargetIsRefusedAndKept() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "new");
        createFile(drives.native("d:\\f.txt"), "precious", kOld);
        // Linux lets a name be replaced when its folder is writable, whatever the bits of the file
        // itself. Renaming a finished copy over this file would therefore succeed, so the refusal
        // has to come from a look at the target's own permission.
        QFile::setPermissions(drives.native("d:\\f.txt"), QFile::ReadOwner);
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\f.txt", "d:\\f.txt"); }),
                 host::errors::PermissionDenied);
        QCOMPARE(readFile(drives.native("d:\\f.txt")), QByteArray("precious"));
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    void linkInThePlaceOfTheTargetIsReplaced() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "new");
        createFile(drives.native("c:\\elsewhere.txt"), "untouched");
        QVERIFY(symlink(QFile::encodeName(drives.native("c:\\elsewhere.txt")).constData(),
                        QFile::encodeName(drives.native("d:\\f.txt")).constData()) == 0);
        drives.real.copyFile("c:\\f.txt", "d:\\f.txt");
        QCOMPARE(readFile(drives.native("c:\\elsewhere.txt")), QByteArray("untouched"));
        // Reading through a link gives the content of the file it leads to, so the content check
        // below cannot by itself tell a new file from a link that was kept.
        QVERIFY(!QFileInfo(drives.native("d:\\f.txt")).isSymLink());
        QCOMPARE(readFile(drives.native("d:\\f.txt")), QByteArray("new"));
    }

    // The look of "only where needed" finds every regular file, hidden ones too: blind to those, it
    // would copy them again on every run, and fail on every run at a read-only one. A link, a folder or
    // nothing in the file's place needs the copy, whatever the time of what the link leads to.
    void lookOfOnlyWhereNeeded_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("needed");
        // Source and target hold different words of the same 6 bytes, so a row that needs no copy
        // shows that the time decides and that the content is not compared.
        QTest::newRow("same time") << "same.txt" << false;
        QTest::newRow("hidden, same time") << ".hidden" << false;
        QTest::newRow("older") << "older.txt" << true;
        // A target 60 seconds newer needs the copy just as an older one does: it is a different
        // time that counts, not only an earlier one.
        QTest::newRow("newer") << "newer.txt" << true;
        QTest::newRow("missing") << "missing.txt" << true;
        QTest::newRow("link with the source's time") << "link.txt" << true;
        QTest::newRow("folder") << "folder.txt" << true;
    }
    void lookOfOnlyWhereNeeded() {
        QFETCH(QString, name);
        QFETCH(bool, needed);
        testing::TempDrives drives;
        const QDateTime time = QDateTime::fromSecsSinceEpoch(1600000000);
        for (const char* file :
             {"same.txt", ".hidden", "older.txt", "newer.txt", "missing.txt", "link.txt", "folder.txt"})
            createFile(drives.native("c:\\src") + QLatin1Char('/') + QLatin1String(file), "source", time);
        createFile(drives.native("d:\\dst\\same.txt"), "target", time);
        createFile(drives.native("d:\\dst\\.hidden"), "target", time);
        createFile(drives.native("d:\\dst\\older.txt"), "target", time.addSecs(-60));
        createFile(drives.native("d:\\dst\\newer.txt"), "target", time.addSecs(60));
        // The link leads to the source file itself, so a look that followed it would find exactly
        // the source's time and wrongly skip the copy.
        QVERIFY(QFile::link(drives.native("c:\\src\\link.txt"), drives.native("d:\\dst\\link.txt")));
        testing::createFolder(drives.native("d:\\dst\\folder.txt"));
        drives.real.confineWritesTo("d:\\dst");
        const std::unique_ptr<host::FolderCopies> copies = drives.real.folderCopies("c:\\src", "d:\\dst");
        QCOMPARE(copies->isNeeded(name, 1), needed);
        drives.real.confineWritesTo(QString());
    }

    void copyFailures_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("number");
        QTest::newRow("source gone") << "c:\\gone.txt"
                                     << "d:\\x.txt" << host::errors::FileNotFound;
        QTest::newRow("target folder missing") << "c:\\f.txt"
                                               << "d:\\nofolder\\x.txt" << host::errors::PathNotFound;
        // An errno without a number of its own is reported as GenericBase plus that errno, so the
        // cause can still be told from the number.
        QTest::newRow("target is a folder") << "c:\\f.txt"
                                            << "d:\\folder" << host::errors::GenericBase + EISDIR;
        // The parent exists but is a plain file. It gets the same number as a parent that is
        // missing.
        QTest::newRow("target folder is a file") << "c:\\f.txt"
                                                 << "d:\\plain\\x.txt" << host::errors::PathNotFound;
    }
    void copyFailures() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, number);
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "x");
        testing::createFolder(drives.native("d:\\folder"));
        createFile(drives.native("d:\\plain"), "x");
        // One set of files serves all rows; source and target alone choose the failure. The look
        // for leftovers follows in each row, whether the copy failed at the source or at the
        // target.
        QCOMPARE(errorOf([&] { drives.real.copyFile(source, target); }), number);
        QVERIFY(leftovers(drives.native("d:\\")).isEmpty());
    }

    void fullDiskKeepsTargetAndLeavesNoPartialFile() {
        testing::TempDrives drives;
        const QString small = drives.native("d:\\");
        // Made before the earlier version is written, so that file lies on the small file system
        // and not in the folder beneath it. Being declared after drives, it is also destroyed
        // before drives.
        const testing::SmallFileSystem full(small, "64k");
        if (!full.mounted())
            QSKIP(qPrintable(full.whyNot()));
        createFile(drives.native("d:\\big.bin"), "earlier version", kOld);
        // 262144 bytes against a file system of 64k, four times what it can hold, so the copy must
        // run out of space partway.
        createFile(drives.native("c:\\big.bin"), QByteArray(qsizetype{256} * 1024, 'b'));
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\big.bin", "d:\\big.bin"); }),
                 host::errors::DiskFull);
        QCOMPARE(readFile(drives.native("d:\\big.bin")), QByteArray("earlier version"));
        QVERIFY(leftovers(small).isEmpty());
    }

    // Names that differ only in case are different files: a copy neither falls back to a case twin of
    // a missing source nor lands on a case twin of its target.
    void namesAreTakenExactly() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\Foto.jpg"), "new");
        createFile(drives.native("d:\\doel\\foto.jpg"), "other file");
        // The drive letter may be in either case, as the capital C shows; only the names after it
        // are taken exactly.
        drives.real.copyFile("C:\\Foto.jpg", "d:\\doel\\Foto.jpg");
        QCOMPARE(readFile(drives.native("d:\\doel\\Foto.jpg")), QByteArray("new"));
        QCOMPARE(readFile(drives.native("d:\\doel\\foto.jpg")), QByteArray("other file"));
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\foto.JPG", "d:\\doel\\x.jpg"); }),
                 host::errors::FileNotFound);
        // The folder's name is matched exactly as well: only "doel" exists, so "DOEL" is a missing
        // path and not another spelling of it.
        QCOMPARE(errorOf([&] { drives.real.copyFile("c:\\Foto.jpg", "d:\\DOEL\\x.jpg"); }),
                 host::errors::PathNotFound);
        QCOMPARE(errorOf([&] { drives.real.fileTime("c:\\FOTO.jpg"); }), host::errors::FileNotFound);
        // Covers both failed copies above: neither a wrong source nor a wrong folder may leave a
        // file in the real folder.
        QVERIFY(!QFileInfo::exists(drives.native("d:\\doel\\x.jpg")));
    }

    void createFolder() {
        testing::TempDrives drives;
        drives.real.createFolder("d:\\nieuw", QString());
        QVERIFY(QFileInfo(drives.native("d:\\nieuw")).isDir());
        // A folder that is already there is an error and not a silent success, so a caller that
        // accepts an existing folder has to allow for this number.
        QCOMPARE(errorOf([&] { drives.real.createFolder("d:\\nieuw", QString()); }),
                 host::errors::GenericBase + EEXIST);
        // Only the last folder of a path is created; with "d:\a" missing, the call fails instead
        // of making both.
        QCOMPARE(errorOf([&] { drives.real.createFolder("d:\\a\\b", QString()); }),
                 host::errors::PathNotFound);
    }

    void lengthAndTime() {
        testing::TempDrives drives;
        createFile(drives.native("c:\\empty"), "", kOld);
        QCOMPARE(drives.real.fileLength("c:\\empty"), qint64(0));
        // kOld has 789 ms, which toSecsSinceEpoch drops: fileTime gives whole seconds.
        QCOMPARE(drives.real.fileTime("c:\\empty"), kOld.toSecsSinceEpoch());
        // Files of 2 GiB and more keep their true size (a sparse file costs no space).
        const QByteArray big = QFile::encodeName(drives.native("c:\\big"));
        const int fd = open(big.constData(), O_CREAT | O_WRONLY, 0644);
        // 3221225472 bytes, more than the 2147483647 a signed 32-bit number holds; squeezed into
        // one it would come out as -1073741824.
        QVERIFY(fd >= 0 && ftruncate(fd, 3LL << 30) == 0);
        close(fd);
        QCOMPARE(drives.real.fileLength("C:\\big"), qint64(3LL << 30));
        QCOMPARE(errorOf([&] { drives.real.fileTime("c:\\none"); }), host::errors::FileNotFound);
    }

    void driveSpace() {
        testing::TempDrives drives;
        struct statvfs vfs {};
        QVERIFY(statvfs(QFile::encodeName(drives.native("c:\\")).constData(), &vfs) == 0);
        // Only the drive at the start counts; the text after it, as in an entry of a drive list,
        // is ignored.
        const host::DriveSpace space = drives.real.driveSpace("c: [whatever the entry says]");
        // statvfs counts f_blocks in units of f_frsize, so that is the factor and not f_bsize. The
        // total can be compared exactly because it stays the same, while other programs may change
        // the free space between the two calls, so that is only checked for its range.
        QCOMPARE(space.totalBytes, qint64(vfs.f_blocks) * qint64(vfs.f_frsize));
        QVERIFY(space.measured);
        QVERIFY(space.availableBytes > 0 && space.availableBytes <= space.totalBytes);
        QCOMPARE(errorOf([&] { drives.real.driveSpace("q:\\"); }), host::errors::DriveNotReady);
    }

    // The figures from the counts statvfs gives: 64-bit bytes; a drive of no blocks (fusefat reports
    // none) cannot be measured rather than being a drive of 0 bytes.
    void driveSpaceFromBlocks_data() {
        QTest::addColumn<quint64>("blocks");
        QTest::addColumn<quint64>("available");
        QTest::addColumn<quint64>("fragment");
        QTest::addColumn<bool>("measured");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<qint64>("free");
        QTest::newRow("a drive") << quint64(1000) << quint64(250) << quint64(4096) << true << qint64(4096000)
                                 << qint64(1024000);
        // Nothing free is still a measurement: only a drive with 0 blocks in total counts as not
        // measured.
        QTest::newRow("a full drive")
            << quint64(1000) << quint64(0) << quint64(4096) << true << qint64(4096000) << qint64(0);
        // 3221225472 blocks of 1024 bytes make 3298534883328 bytes. The block count alone is
        // already past a signed 32-bit number, and the product is past an unsigned one.
        QTest::newRow("3 TiB") << quint64(3) * 1024 * 1024 * 1024 << quint64(1) << quint64(1024) << true
                               << (qint64(3) << 40) << qint64(1024);
        QTest::newRow("no blocks") << quint64(0) << quint64(0) << quint64(1024) << false << qint64(0)
                                   << qint64(0);
        // Without a total, the free count is dropped too: 80 blocks of 1024 would be 81920 bytes,
        // but 0 is reported, so the free space never exceeds the total.
        QTest::newRow("no blocks, yet some free")
            << quint64(0) << quint64(80) << quint64(1024) << false << qint64(0) << qint64(0);
    }
    void driveSpaceFromBlocks() {
        QFETCH(quint64, blocks);
        QFETCH(quint64, available);
        QFETCH(quint64, fragment);
        QFETCH(bool, measured);
        QFETCH(qint64, total);
        QFETCH(qint64, free);
        const host::DriveSpace space = host::driveSpaceFromBlocks(blocks, available, fragment);
        QCOMPARE(space.measured, measured);
        QCOMPARE(space.totalBytes, total);
        QCOMPARE(space.availableBytes, free);
    }

    // Every errno a copy meets ends in a Dutch text: a drive that went away (a pulled stick, a dropped
    // share) is "not ready", and what the table lacks still never shows the system's English.
    void errorTexts_data() {
        QTest::addColumn<int>("err");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("denied") << EACCES << host::errors::PermissionDenied
                                << QStringLiteral("Toegang geweigerd");
        // strerrorname_np is a GNU extension that gives the symbolic name, such as "ENODEV", so
        // each row is named after its errno.
        for (const int err : {ENOTCONN, ECONNABORTED, ENODEV, ENXIO, ESHUTDOWN, EHOSTDOWN})
            QTest::newRow(strerrorname_np(err))
                << err << host::errors::DriveNotReady << QStringLiteral("Het station is niet gereed");
        QTest::newRow("EFBIG, a driver refusing mid-file")
            << EFBIG << host::errors::FileTooLarge
            << QStringLiteral("Het bestand is te groot voor het doelstation");
        QTest::newRow("EDOM, outside every table")
            << EDOM << host::errors::GenericBase + EDOM << QStringLiteral("Systeemfout EDOM");
    }
    void errorTexts() {
        QFETCH(int, err);
        QFETCH(int, number);
        QFETCH(QString, text);
        QCOMPARE(host::errorNumberForErrno(err), number);
        QCOMPARE(host::errorText(number), text);
        // The detail follows the text after a colon, as in "Toegang geweigerd: waarom". The path
        // given to the error does not appear in this text.
        QCOMPARE(host::HostError(number, QStringLiteral("c:\\a"), QStringLiteral("waarom")).text(),
                 text + QStringLiteral(": waarom"));
    }
};

// Makes a main with a QCoreApplication and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestFileOperations)
#include "tst_fileOperations.moc"
