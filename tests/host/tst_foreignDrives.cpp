// The file services on the drives people copy to, mounted for real: FAT, exFAT and NTFS through FUSE
// (as Debian's fusefat, exfat-fuse and ntfs-3g serve them), and ext2 whose times move in whole seconds. What
// each keeps is found by writing there, not taken from its name; what it cannot keep is no error, what it
// cannot hold is.
#include "host/HostError.h"
#include "host/linux/Fd.h"
#include "host/linux/TargetTraits.h"
#include "support/CoarseClock.h"
#include "support/ImageDrive.h"
#include "support/TempDrives.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using testing::createFile;
using testing::errorOf;
using testing::ImageKind;
using testing::readFile;

Q_DECLARE_METATYPE(testing::ImageKind)

namespace {

// d: is the mounted image; c: stays on the machine's own file system.
struct DrivesWithImage {
    explicit DrivesWithImage(ImageKind kind)
        : image(kind, drives.native("d:\\")) {}
    testing::TempDrives drives{QStringLiteral("cd")};
    testing::ImageDrive image;
};

qint64 secondsOf(const QString& nativePath) {
    struct stat st {};
    ::stat(QFile::encodeName(nativePath).constData(), &st);
    return st.st_mtim.tv_sec;
}

// Read-only by its bits, or on NTFS by its own attribute (FILE_ATTRIBUTE_READONLY), which ntfs-3g
// does not show in the bits.
bool isReadOnly(const QString& nativePath) {
    const QByteArray path = QFile::encodeName(nativePath);
    struct stat st {};
    if (::stat(path.constData(), &st) == 0 && (st.st_mode & S_IWUSR) == 0)
        return true;
    unsigned char attributes[4] = {};
    return ::getxattr(path.constData(), "system.ntfs_attrib_be", attributes, sizeof attributes) == 4 &&
           (attributes[3] & 0x1) != 0;
}

void addImageRows() {
    QTest::addColumn<ImageKind>("kind");
    QTest::newRow("FAT through FUSE") << ImageKind::FatThroughFuse;
    QTest::newRow("exFAT through FUSE") << ImageKind::ExfatThroughFuse;
}

} // namespace

class TestForeignDrives : public QObject {
    Q_OBJECT
private slots:
    // What a target keeps is found by writing there: FAT keeps times to two seconds, and with them
    // sizes of 32 bits, exFAT to one, both fold names and keep Windows' rules for them, and fusefat
    // cannot make a name beyond ASCII; ext2 is Linux's own.
    void targetTraitsAreFound_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<int>("timeTick");
        QTest::addColumn<bool>("foldsNames");
        QTest::addColumn<bool>("asciiNamesOnly");
        QTest::addColumn<qint64>("largestFile");
        QTest::addColumn<bool>("keepsModes");
        QTest::addColumn<bool>("renamingKeepsTime");
        QTest::newRow("FAT through FUSE")
            << ImageKind::FatThroughFuse << 2 << true << true << (qint64(1) << 32) - 1 << false << false;
        QTest::newRow("exFAT through FUSE")
            << ImageKind::ExfatThroughFuse << 1 << true << false << qint64(0) << false << true;
        // ntfs-3g takes any name and case twins, but a disk with NTFS is there to be read by Windows.
        QTest::newRow("NTFS through FUSE")
            << ImageKind::NtfsThroughFuse << 1 << true << false << qint64(0) << false << true;
        QTest::newRow("ext2, whole seconds")
            << ImageKind::Ext2WholeSeconds << 1 << false << false << qint64(0) << true << true;
    }
    void targetTraitsAreFound() {
        QFETCH(ImageKind, kind);
        QFETCH(int, timeTick);
        QFETCH(bool, foldsNames);
        QFETCH(bool, asciiNamesOnly);
        QFETCH(qint64, largestFile);
        QFETCH(bool, keepsModes);
        QFETCH(bool, renamingKeepsTime);
        DrivesWithImage at(kind);
        if (!at.image.mounted())
            QSKIP(qPrintable(at.image.whyNot()));
        testing::createFolder(at.drives.native("c:\\src"));
        const host::TargetFolderTraits traits = at.drives.real.prepareTargetFolder("d:\\", "c:\\src");
        QCOMPARE(traits.timeTick, timeTick);
        QVERIFY(traits.keepsTimes);
        QCOMPARE(traits.foldsNames, foldsNames);
        QCOMPARE(traits.windowsNames, foldsNames);
        QCOMPARE(traits.asciiNamesOnly, asciiNamesOnly);
        QCOMPARE(traits.largestFile, largestFile);
        // A folder not made yet has the traits of the one it will be made in.
        QCOMPARE(at.drives.real.targetFolderTraits("d:\\nieuw\\map").largestFile, largestFile);
        // Where it shows bits of its own, or gives a renamed file a time, each copy is written for that.
        const host::Fd root(::open(QFile::encodeName(at.drives.native("d:\\")).constData(),
                                   O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        host::TargetFolderTraits found;
        host::WriteHabits habits;
        QCOMPARE(host::findTargetTraits(root.get(), found, habits), 0);
        QCOMPARE(habits.keepsModes, keepsModes);
        QCOMPARE(habits.renamingKeepsTime, renamingKeepsTime);
        // Finding it out leaves nothing behind.
        QVERIFY(testing::leftovers(at.drives.native("d:\\")).isEmpty());
    }

    // A copy keeps content and time as far as the target can: FAT refuses every permission bit
    // (fchmod answers "not implemented") and gives a renamed file the time of the renaming, and
    // neither may fail the copy or cost the time. A read-only file arrives read-only where the drive
    // has a way to say so: NTFS through its attribute (ntfs-3g shows every bit whatever the file is);
    // fusefat and exfat-fuse offer none.
    void copyKeepsContentAndTime_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<bool>("keepsReadOnly");
        QTest::newRow("FAT through FUSE") << ImageKind::FatThroughFuse << false;
        QTest::newRow("exFAT through FUSE") << ImageKind::ExfatThroughFuse << false;
        QTest::newRow("NTFS through FUSE") << ImageKind::NtfsThroughFuse << true;
        QTest::newRow("ext2, whole seconds") << ImageKind::Ext2WholeSeconds << true;
    }
    void copyKeepsContentAndTime() {
        QFETCH(ImageKind, kind);
        QFETCH(bool, keepsReadOnly);
        DrivesWithImage at(kind);
        if (!at.image.mounted())
            QSKIP(qPrintable(at.image.whyNot()));
        const int tick = at.drives.real.prepareTargetFolder("d:\\", "c:\\").timeTick;
        for (const mode_t mode : {mode_t(0644), mode_t(0444), mode_t(0755), mode_t(0555)}) {
            const QString name = QStringLiteral("f") + QString::number(mode, 8) + QStringLiteral(".bin");
            const QString source = at.drives.native("c:\\" + name);
            createFile(source, QByteArray(300000, 'f'));
            testing::setMtime(source, QDateTime::fromSecsSinceEpoch(1600000001));
            QVERIFY(::chmod(QFile::encodeName(source).constData(), mode) == 0);
            at.drives.real.copyFile("c:\\" + name, "d:\\" + name);
            const QString copy = at.drives.native("d:\\" + name);
            QCOMPARE(readFile(copy), QByteArray(300000, 'f'));
            const qint64 kept = secondsOf(copy);
            QVERIFY2(host::sameTick(kept, 1600000001, tick), qPrintable(QString::number(kept)));
            QCOMPARE(isReadOnly(copy), keepsReadOnly && (mode & S_IWUSR) == 0);
        }
        QVERIFY(testing::leftovers(at.drives.native("d:\\")).isEmpty());
    }

    // fusefat reports no blocks at all: its drive cannot be measured, which is no error. The kernel's
    // own file systems and exfat-fuse give their true size.
    void driveSpaceOfAForeignDrive_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<bool>("measured");
        QTest::newRow("FAT through FUSE") << ImageKind::FatThroughFuse << false;
        QTest::newRow("exFAT through FUSE") << ImageKind::ExfatThroughFuse << true;
        QTest::newRow("ext2, whole seconds") << ImageKind::Ext2WholeSeconds << true;
    }
    void driveSpaceOfAForeignDrive() {
        QFETCH(ImageKind, kind);
        QFETCH(bool, measured);
        DrivesWithImage at(kind);
        if (!at.image.mounted())
            QSKIP(qPrintable(at.image.whyNot()));
        const host::DriveSpace space = at.drives.real.driveSpace("d:\\");
        QCOMPARE(space.measured, measured);
        if (measured)
            QVERIFY(space.totalBytes > 0 && space.availableBytes > 0 &&
                    space.availableBytes <= space.totalBytes);
    }

    // A name the target cannot hold is refused by name, never "not found", never stripped of its dot.
    void namesTheTargetCannotHold_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<QString>("name");
        for (const char* name : {"plan:2024.txt", "wat?.txt", "notes.", "trailing "}) {
            QTest::addRow("FAT, %s", name) << ImageKind::FatThroughFuse << QString::fromUtf8(name);
            QTest::addRow("exFAT, %s", name) << ImageKind::ExfatThroughFuse << QString::fromUtf8(name);
        }
        for (const char* name : {"plan:2024.txt", "notes.", "CON", "aux.txt"})
            QTest::addRow("NTFS, %s", name) << ImageKind::NtfsThroughFuse << QString::fromUtf8(name);
    }
    void namesTheTargetCannotHold() {
        QFETCH(ImageKind, kind);
        QFETCH(QString, name);
        DrivesWithImage at(kind);
        if (!at.image.mounted())
            QSKIP(qPrintable(at.image.whyNot()));
        createFile(at.drives.native("c:\\" + name), "x");
        QCOMPARE(errorOf([&] { at.drives.real.copyFile("c:\\" + name, "d:\\" + name); }),
                 host::errors::NameNotAllowed);
        QCOMPARE(errorOf([&] { at.drives.real.createFolder("d:\\" + name, QString()); }),
                 host::errors::NameNotAllowed);
        QVERIFY(testing::leftovers(at.drives.native("d:\\")).isEmpty());
    }

    // A source on FAT keeps times to two seconds, though FUSE does not say it is FAT: times compare by
    // two seconds, and a file made again right after its copy still shows as changed. (It is made
    // anew: fusefat keeps the time of a file written over in place.) Made in an odd second, FAT gives
    // it the even one before, which a tick of one second would take as over.
    void sourceOnFatComparesByItsTick() {
        testing::TempDrives drives(QStringLiteral("cd"));
        testing::ImageDrive image(ImageKind::FatThroughFuse, drives.native("c:\\"));
        if (!image.mounted())
            QSKIP(qPrintable(image.whyNot()));
        QCOMPARE(drives.real.prepareTargetFolder("d:\\", "c:\\").timeTick, 2);
        const QString note = drives.native("c:\\note.txt");
        testing::waitForFreshOddSecond();
        createFile(note, "first");
        drives.real.copyFile("c:\\note.txt", "d:\\note.txt");
        QVERIFY(QFile::remove(note));
        createFile(note, "again");
        QVERIFY(
            !host::sameTick(drives.real.fileTime("c:\\note.txt"), drives.real.fileTime("d:\\note.txt"), 2));
    }

    // The flush at the end of a run reaches every file system the run wrote, foreign ones too.
    void flushReachesTheStick_data() { addImageRows(); }
    void flushReachesTheStick() {
        QFETCH(ImageKind, kind);
        DrivesWithImage at(kind);
        if (!at.image.mounted())
            QSKIP(qPrintable(at.image.whyNot()));
        createFile(at.drives.native("c:\\a.txt"), "a");
        at.drives.real.confineWritesTo("d:\\");
        at.drives.real.copyFile("c:\\a.txt", "d:\\a.txt");
        int waits = 0;
        QCOMPARE(errorOf([&] { at.drives.real.flushWrites([&] { ++waits; }); }), 0);
        at.drives.real.confineWritesTo(QString());
        QCOMPARE(readFile(at.drives.native("d:\\a.txt")), QByteArray("a"));
    }
};

QTEST_GUILESS_MAIN(TestForeignDrives)
#include "tst_foreignDrives.moc"
