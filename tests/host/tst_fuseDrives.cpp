// The drives people copy to through FUSE, mounted for real and pasted to by the engine as the window
// pastes: NTFS through ntfs-3g, a share over SSH through sshfs, FAT through fusefat, exFAT through
// exfat-fuse. A tree arrives exact in both paste rules and a second "only where needed" copies nothing;
// a copying process killed halfway leaves no part of a file under a file's name; a share that cannot
// rename over a file keeps the file a paste would replace; and a run that says it is done has put its
// files in the image, not only in the kernel's cache of it (an ext2 image the kernel mounts beside
// them), and through sshfs on the server's disk.
#include "support/EngineFixture.h"
#include "support/ImageDrive.h"
#include "support/KilledPaste.h"
#include "support/SshShare.h"
#include "support/TreeFiles.h"

#include "engine/pool/CopyPool.h"
#include "host/HostError.h"
#include "host/linux/DriverBounds.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <unistd.h>

using namespace testing;
using engine::PasteRule;

namespace {

enum class Foreign { Ntfs, SshShare, Fat, Exfat };

} // namespace

Q_DECLARE_METATYPE(Foreign)

namespace {

// The tree of every paste: a few dozen small files in folders, an empty file, and one of 1 MiB, which
// the killed copy is stopped in.
const QStringList smallFiles = [] {
    QStringList files{"top.txt", "leeg/empty", "map1/diep/notities.txt"};
    for (int folder = 0; folder < 4; ++folder)
        for (int file = 0; file < 6; ++file)
            files.append(QStringLiteral("map%1/bestand%2.txt").arg(folder).arg(file));
    return files;
}();
const QString bigFile = QStringLiteral("map2/groot.bin");
constexpr qint64 bigBytes = qint64(1) << 20;

QByteArray bigContent() {
    return countingBytes(bigBytes);
}

void makeTree(const QString& nativeRoot) {
    makeFiles(nativeRoot, smallFiles);
    createFile(nativeRoot + QLatin1Char('/') + bigFile, bigContent());
    setMtimeNs(nativeRoot + QLatin1Char('/') + bigFile, 1650000001, 250000000);
}

// One line per file below root: relative path, size, content hash, and the tick its time falls in,
// as the drive keeps times; with tick 0, no time.
QStringList picture(const QString& root, int tick) {
    QStringList lines;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QByteArray bytes = readFile(path);
        QString line = QDir(root).relativeFilePath(path) + QLatin1Char(' ') + QString::number(bytes.size()) +
                       QLatin1Char(' ') +
                       QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex());
        if (tick > 0) {
            const qint64 seconds = mtimeNs(path) / 1000000000;
            line += QLatin1Char(' ') + QString::number(seconds / tick);
        }
        lines.append(line);
    }
    lines.sort();
    return lines;
}

// The drive d: of the fixture, mounted through FUSE as the row asks. The share over SSH serves e:\share.
struct ForeignDrive {
    ForeignDrive(Foreign kind, const EngineFixture& fixture) {
        const QString mountPoint = fixture.native(QStringLiteral("d:\\"));
        switch (kind) {
        case Foreign::Ntfs:
            image.emplace(ImageKind::NtfsThroughFuse, mountPoint);
            break;
        case Foreign::Fat:
            image.emplace(ImageKind::FatThroughFuse, mountPoint);
            break;
        case Foreign::Exfat:
            image.emplace(ImageKind::ExfatThroughFuse, mountPoint);
            break;
        case Foreign::SshShare:
            share.emplace(fixture.native(QStringLiteral("e:\\share")), mountPoint);
            break;
        }
    }
    bool mounted() const { return image ? image->mounted() : share->mounted(); }
    QString whyNot() const { return image ? image->whyNot() : share->whyNot(); }

    std::optional<ImageDrive> image;
    std::optional<testing::SshShare> share;
};

// The drives with the tick each keeps times in.
void addDriveRows(const char* suffix = "") {
    QTest::addColumn<Foreign>("kind");
    QTest::addColumn<int>("tick");
    QTest::addRow("NTFS through ntfs-3g%s", suffix) << Foreign::Ntfs << 1;
    QTest::addRow("share over SSH through sshfs%s", suffix) << Foreign::SshShare << 1;
    QTest::addRow("FAT through fusefat%s", suffix) << Foreign::Fat << 2;
    QTest::addRow("exFAT through exfat-fuse%s", suffix) << Foreign::Exfat << 1;
}

// What the kernel holds of a file in its cache and has not written to its disk: (dirty, under
// writeback) pages, by cachestat (Linux 6.5); nothing where the kernel cannot tell.
std::optional<std::pair<quint64, quint64>> unwrittenPages(const QString& path) {
#ifndef __NR_cachestat
    constexpr long cachestatCall = 451;
#else
    constexpr long cachestatCall = __NR_cachestat;
#endif
    struct Range {
        std::uint64_t offset = 0;
        std::uint64_t length = 0; // to the end
    } range;
    struct Stat {
        std::uint64_t cache, dirty, writeback, evicted, recentlyEvicted;
    } stat{};
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const long done = ::syscall(cachestatCall, fd, &range, &stat, 0);
    ::close(fd);
    if (done != 0)
        return std::nullopt;
    return std::pair<quint64, quint64>{stat.dirty, stat.writeback};
}

// Runs a tool; its standard output, or nothing where it fails.
std::optional<QByteArray> output(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

// The files of the tree (at source) whose content the image file does not hold, read as a file: of
// each, its first 4 KiB.
QStringList filesMissingFrom(const QString& image, const QString& source) {
    const QByteArray disk = readFile(image);
    QStringList files = smallFiles;
    files.append(bigFile);
    QStringList missing;
    for (const QString& file : files) {
        const QByteArray content = readFile(source + QLatin1Char('/') + file).left(4096);
        if (!content.isEmpty() && !disk.contains(content))
            missing.append(file);
    }
    return missing;
}

// Whether a checker of the file system, asked to mend nothing, finds the image whole.
bool wholeFileSystem(const QString& checker, const QString& image) {
    const auto report = output(checker, {QStringLiteral("-n"), image});
    if (!report)
        qWarning("%s", qPrintable(checker + QStringLiteral(" finds faults in the image")));
    return report.has_value();
}

// Holds the kernel's own write-back of dirty pages off for a test: a page is written by it only once
// it has been dirty for half an hour, so what reaches a disk meanwhile was put there by the program.
// The earlier setting comes back at the end.
class WritebackHeldOff {
public:
    WritebackHeldOff() {
        QFile file(path());
        if (!file.open(QIODevice::ReadOnly))
            return;
        earlier_ = file.readAll().trimmed();
        if (earlier_.toLongLong() < heldFor)
            write(QByteArray::number(heldFor));
        else
            earlier_.clear();
    }
    ~WritebackHeldOff() {
        if (!earlier_.isEmpty())
            write(earlier_);
    }
    WritebackHeldOff(const WritebackHeldOff&) = delete;
    WritebackHeldOff& operator=(const WritebackHeldOff&) = delete;

private:
    static constexpr qint64 heldFor = 180000; // hundredths of a second
    static QString path() { return QStringLiteral("/proc/sys/vm/dirty_expire_centisecs"); }
    static void write(const QByteArray& value) {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write(value);
    }
    QByteArray earlier_;
};

} // namespace

class TestFuseDrives : public QObject {
    Q_OBJECT
private slots:
    // A tree pasted in either rule arrives whole: every file with its content and its time as far as
    // the drive keeps it, older files of the target replaced; after it, "only where needed" copies
    // nothing and changes nothing.
    void treeArrivesExact_data() {
        QTest::addColumn<Foreign>("kind");
        QTest::addColumn<int>("tick");
        QTest::addColumn<PasteRule>("rule");
        for (const auto& [rule, ruleName] : pasteRules) {
            QTest::addRow("NTFS through ntfs-3g, %s", ruleName) << Foreign::Ntfs << 1 << rule;
            QTest::addRow("share over SSH through sshfs, %s", ruleName) << Foreign::SshShare << 1 << rule;
            QTest::addRow("FAT through fusefat, %s", ruleName) << Foreign::Fat << 2 << rule;
            QTest::addRow("exFAT through exfat-fuse, %s", ruleName) << Foreign::Exfat << 1 << rule;
        }
    }
    void treeArrivesExact() {
        QFETCH(Foreign, kind);
        QFETCH(int, tick);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        const ForeignDrive drive(kind, fixture);
        if (!drive.mounted())
            QSKIP(qPrintable(drive.whyNot()));
        makeTree(fixture.native(QStringLiteral("c:\\src")));
        // An older version of two files waits in the target.
        for (const char* older : {"top.txt", "map1/bestand3.txt"})
            createFile(fixture.native(QStringLiteral("d:\\dst\\")) + QLatin1Char('/') + QLatin1String(older),
                       "oud", QDateTime::fromSecsSinceEpoch(1500000000));
        const int files = static_cast<int>(smallFiles.size()) + 1;

        const engine::CopyResult first = fixture.run(
            folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        QCOMPARE(outcome(first), outcome(files));
        const QStringList source = picture(fixture.native(QStringLiteral("c:\\src")), tick);
        QCOMPARE(picture(fixture.native(QStringLiteral("d:\\dst")), tick), source);
        QCOMPARE(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))),
                 foldersPicture(fixture.native(QStringLiteral("c:\\src"))));
        QVERIFY(leftovers(fixture.native(QStringLiteral("d:\\dst"))).isEmpty());
        if (kind == Foreign::SshShare) // the server's own disk holds the same
            QCOMPARE(picture(fixture.native(QStringLiteral("e:\\share\\dst")), tick), source);

        const engine::CopyResult again =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                                   PasteRule::OnlyWhereNeeded));

        QCOMPARE(outcome(again), outcome(0));
        QCOMPARE(picture(fixture.native(QStringLiteral("d:\\dst")), tick), source);
    }

    // A process killed (SIGKILL) halfway through a file leaves no part of it under the file's name: a
    // new file is not there, a file it was replacing is as it was, every file before it is whole. The
    // next paste, only where needed, completes the tree and takes away what the killed one left.
    void killedCopyLeavesNoPartialFile_data() { addDriveRows(); }
    void killedCopyLeavesNoPartialFile() {
        QFETCH(Foreign, kind);
        QFETCH(int, tick);
        EngineFixture fixture;
        const ForeignDrive drive(kind, fixture);
        if (!drive.mounted())
            QSKIP(qPrintable(drive.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        makeTree(source);
        const QString replaced = target + QLatin1Char('/') + bigFile;
        createFile(replaced, "de vorige versie", QDateTime::fromSecsSinceEpoch(1500000000));

        const QString failure = pasteAndKillHalfway(fixture.native(QStringLiteral("c:\\")),
                                                    fixture.native(QStringLiteral("d:\\")));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        // The file it was in stands as it was; every other file is whole or not there. Its temporary
        // copy may be left, under a name of its own.
        QCOMPARE(readFile(replaced), QByteArray("de vorige versie"));
        const QStringList whole = picture(source, tick);
        // fusefat gives a renamed file the time of its renaming, and the copy sets the source's time
        // again right after: the pool names earlier files while the big one is copied, so the kill may
        // fall between the two. Such a file is whole but newer, and the next paste copies it again.
        const auto wholeButNewer = [&](const QString& line) {
            const QString withoutTime = line.section(QLatin1Char(' '), 0, 2) + QLatin1Char(' ');
            return kind == Foreign::Fat && std::any_of(whole.begin(), whole.end(), [&](const QString& w) {
                       return w.startsWith(withoutTime) && w.section(QLatin1Char(' '), 3).toLongLong() <
                                                               line.section(QLatin1Char(' '), 3).toLongLong();
                   });
        };
        int named = 0;
        for (const QString& line : picture(target, tick)) {
            if (line.startsWith(bigFile) ||
                QFileInfo(line.section(QLatin1Char(' '), 0, 0)).fileName().startsWith(".dravelin-"))
                continue;
            QVERIFY2(whole.contains(line) || wholeButNewer(line), qPrintable(line));
            ++named;
        }
        QVERIFY(named > 0); // files before the big one were copied

        const engine::CopyResult after =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                                   PasteRule::OnlyWhereNeeded));

        QCOMPARE(after.errorNumber, 0);
        QCOMPARE(picture(target, tick), whole); // hidden files too: no temporary is left
    }

    // A share whose SFTP server lacks the posix-rename extension: sshfs refuses to rename the finished
    // copy over the older file (EPERM), so the paste ends with error 89 at that file, which is left as
    // it was, with no temporary beside it. A file of a new name still arrives there.
    void shareThatCannotReplaceKeepsTheFile_data() { addRuleRows(); }
    void shareThatCannotReplaceKeepsTheFile() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        const testing::SshShare share(fixture.native(QStringLiteral("e:\\share")),
                                      fixture.native(QStringLiteral("d:\\")), {},
                                      testing::SshShare::Sftp::WithoutPosixRename);
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const QByteArray newer("de nieuwe versie, langer dan de vorige");
        const QByteArray older("de vorige versie");
        createFile(fixture.native(QStringLiteral("c:\\src\\a.txt")), newer,
                   QDateTime::fromSecsSinceEpoch(1600000000));
        QDir().mkpath(fixture.native(QStringLiteral("d:\\nieuw")));
        createFile(fixture.native(QStringLiteral("d:\\dst\\a.txt")), older,
                   QDateTime::fromSecsSinceEpoch(1500000000));
        const auto entries = [](const QString& folder) {
            return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                          QDir::NoDotAndDotDot);
        };

        const engine::CopyResult toNewName =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\nieuw"), rule));

        QCOMPARE(outcome(toNewName), outcome(1));
        QCOMPARE(readFile(fixture.native(QStringLiteral("d:\\nieuw\\a.txt"))), newer);
        QCOMPARE(entries(fixture.native(QStringLiteral("d:\\nieuw"))), QStringList{"a.txt"});

        const engine::CopyResult overOlder =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        QCOMPARE(outcome(overOlder),
                 outcome(0, host::errors::CannotReplaceThere, QStringLiteral("d:\\dst\\a.txt")));
        for (const QString& folder : {QStringLiteral("d:\\dst"), QStringLiteral("e:\\share\\dst")}) {
            const QString kept = fixture.native(folder) + QStringLiteral("/a.txt");
            QCOMPARE(readFile(kept), older);
            QCOMPARE(mtimeNs(kept) / 1000000000, qint64(1500000000));
            QCOMPARE(entries(fixture.native(folder)), QStringList{"a.txt"});
        }
    }

    // Once the paste says it is done, its files are in the image on the disk: the kernel holds no page
    // A driver is given no more requests at once than it takes: fusefat, which answers each on a thread
    // of its own and mixes them up (a file took bytes of a directory entry, a draft stayed), gets one at a
    // time, also from a paste with many threads. Twenty small files into an empty folder, a few times:
    // each arrives byte for byte, through the driver and in the image as mtools reads it, and no draft
    // is left.
    void fusefatGetsOneRequestAtATime_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::newRow("FAT16 through fusefat") << ImageKind::Fat16ThroughFuse;
        QTest::newRow("FAT32 through fusefat") << ImageKind::FatThroughFuse;
    }
    void fusefatGetsOneRequestAtATime() {
        QFETCH(ImageKind, kind);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(8);
        const ImageDrive image(kind, fixture.native(QStringLiteral("d:\\")));
        if (!image.mounted())
            QSKIP(qPrintable(image.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        QStringList files;
        for (int i = 0; i < 20; ++i) {
            files.append(QStringLiteral("bestand%1.bin").arg(i));
            QByteArray bytes;
            for (int k = 0; bytes.size() < 700 + 1900 * i; ++k)
                bytes.append(QByteArray::number(i * 100000 + k).rightJustified(8, '0'));
            createFile(source + QLatin1Char('/') + files.last(), bytes);
        }
        qputenv("MTOOLS_SKIP_CHECK", "1");
        for (int run = 1; run <= 3; ++run) {
            const QString target = QStringLiteral("d:\\run%1").arg(run);
            QVERIFY(QDir().mkpath(fixture.native(target)));

            const engine::CopyResult done =
                fixture.run(folderFiles(QStringLiteral("c:\\src"), target, PasteRule::OnlyWhereNeeded));

            QCOMPARE(outcome(done), outcome(static_cast<int>(files.size())));
            QCOMPARE(picture(fixture.native(target), 0), picture(source, 0));
            QCOMPARE(QDir(fixture.native(target)).entryList(QDir::Files | QDir::Hidden).size(), files.size());
            QTemporaryDir out;
            const auto copied =
                output(QStringLiteral("mcopy"),
                       {"-s", "-n", "-i", image.image(), QStringLiteral("::/run%1").arg(run), out.path()});
            if (!copied)
                QSKIP("mtools cannot read the image here");
            QCOMPARE(picture(out.path() + QStringLiteral("/run%1").arg(run), 0), picture(source, 0));
        }
    }

    // How many requests at once each driver is given, by its mount: fusefat and drivers not tried with
    // more one, exfat-fuse and ntfs-3g (told by the file system in the device or image they serve) two,
    // sshfs four, gvfs two, smbnetfs one; a file system of the kernel's sets no bound.
    void driversTakeSoManyAtOnce_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("source");
        QTest::addColumn<QByteArray>("boot");
        QTest::addColumn<int>("bound");
        QTest::newRow("ext4") << QByteArray("ext4") << QByteArray("/dev/sda1") << QByteArray() << 0;
        QTest::newRow("vfat of the kernel")
            << QByteArray("vfat") << QByteArray("/dev/sdb1") << QByteArray() << 0;
        QTest::newRow("fusefat") << QByteArray("fuse.fusefat") << QByteArray("/home/a/stick.img")
                                 << QByteArray() << 1;
        QTest::newRow("fusefat by its source")
            << QByteArray("fuse") << QByteArray("fusefat") << QByteArray() << 1;
        QTest::newRow("exfat-fuse") << QByteArray("fuseblk") << QByteArray("STORE")
                                    << QByteArray("\xeb"
                                                  "v"
                                                  "\x90"
                                                  "EXFAT   ",
                                                  11)
                                    << 2;
        QTest::newRow("ntfs-3g on a device") << QByteArray("fuseblk") << QByteArray("STORE")
                                             << QByteArray("\xeb"
                                                           "R"
                                                           "\x90"
                                                           "NTFS    ",
                                                           11)
                                             << 2;
        QTest::newRow("ntfs-3g on an image") << QByteArray("fuse") << QByteArray("STORE")
                                             << QByteArray("\xeb"
                                                           "R"
                                                           "\x90"
                                                           "NTFS    ",
                                                           11)
                                             << 2;
        QTest::newRow("fuseblk serving FAT") << QByteArray("fuseblk") << QByteArray("STORE")
                                             << QByteArray("\xeb"
                                                           "<"
                                                           "\x90"
                                                           "mkfs.fat",
                                                           11)
                                             << 1;
        QTest::newRow("fuseblk whose store is gone")
            << QByteArray("fuseblk") << QByteArray("/nowhere/sdz1") << QByteArray() << 1;
        QTest::newRow("sshfs") << QByteArray("fuse.sshfs") << QByteArray("ann@host:/map") << QByteArray()
                               << 4;
        QTest::newRow("gvfs") << QByteArray("fuse.gvfsd-fuse") << QByteArray("gvfsd-fuse") << QByteArray()
                              << 2;
        QTest::newRow("smbnetfs") << QByteArray("fuse.smbnetfs") << QByteArray("smbnetfs") << QByteArray()
                                  << 1;
        QTest::newRow("rclone") << QByteArray("fuse.rclone") << QByteArray(":webdav:") << QByteArray() << 1;
        QTest::newRow("a driver never tried")
            << QByteArray("fuse.newfs") << QByteArray("newfs") << QByteArray() << 1;
    }
    void driversTakeSoManyAtOnce() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, source);
        QFETCH(QByteArray, boot);
        QFETCH(int, bound);
        QTemporaryDir folder;
        if (source == "STORE") {
            source = QFile::encodeName(folder.filePath(QStringLiteral("store.img")));
            createFile(QFile::decodeName(source), boot + QByteArray(512 - boot.size(), '\0'));
        }
        const host::Mount mount{makedev(0, 77), "/", "/media/stick", type, source};

        QCOMPARE(host::requestsAtOnce(mount), bound);
        QCOMPARE(host::requestsAtOnceOn(makedev(0, 77), {mount}), bound);
    }

    // "Done" means on the disk: once a paste says it is done, the kernel holds no page of the image it
    // has not written, and the image read as a file by a tool of its own, beside the mounted drive,
    // holds the tree (ext2 by debugfs, FAT by mtools, NTFS by ntfsprogs, exFAT searched for each file's
    // content), and exFAT's image is a whole file system. The kernel's own write-back is held off
    // meanwhile, so what the image holds was put there by the run's flush.
    void doneMeansInTheImage_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::newRow("ext2 on a loop device, mounted by the kernel") << ImageKind::Ext2WholeSeconds;
        QTest::newRow("FAT through fusefat") << ImageKind::FatThroughFuse;
        QTest::newRow("exFAT through exfat-fuse, on a loop device") << ImageKind::ExfatThroughFuse;
        QTest::newRow("NTFS through ntfs-3g, on a loop device") << ImageKind::NtfsThroughFuse;
        QTest::newRow("NTFS through ntfs-3g, from the image file") << ImageKind::NtfsImageThroughFuse;
    }
    void doneMeansInTheImage() {
        QFETCH(ImageKind, kind);
        EngineFixture fixture;
        const ImageDrive image(kind, fixture.native(QStringLiteral("d:\\")));
        if (!image.mounted())
            QSKIP(qPrintable(image.whyNot()));
        const WritebackHeldOff heldOff;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeTree(source);

        const engine::CopyResult done =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                                   PasteRule::OnlyWhereNeeded));

        QCOMPARE(outcome(done), outcome(static_cast<int>(smallFiles.size()) + 1));
        // (Without the flush of the image, fusefat's image holds dirty pages here for half a minute.)
        if (const auto after = unwrittenPages(image.image()))
            QCOMPARE(*after, (std::pair<quint64, quint64>{0, 0}));
        else
            qInfo("this kernel cannot tell what of a file is not yet on its disk (no cachestat)");
        QTemporaryDir out;
        switch (kind) {
        case ImageKind::Ext2WholeSeconds: {
            // debugfs reads the image file, which holds only what the loop device was given.
            if (!output(QStringLiteral("debugfs"), {"-R", "rdump /dst " + out.path(), image.image()}))
                QSKIP("debugfs cannot read the image here");
            QCOMPARE(picture(out.path() + QStringLiteral("/dst"), 0), picture(source, 0));
            break;
        }
        case ImageKind::FatThroughFuse: {
            qputenv("MTOOLS_SKIP_CHECK", "1");
            if (!output(QStringLiteral("mcopy"), {"-s", "-n", "-i", image.image(), "::/dst", out.path()}))
                QSKIP("mtools cannot read the image here");
            QCOMPARE(picture(out.path() + QStringLiteral("/dst"), 0), picture(source, 0));
            break;
        }
        case ImageKind::ExfatThroughFuse:
            // No tool here reads an exFAT image's files: its bytes are searched for each file's content.
            QCOMPARE(filesMissingFrom(image.image(), source), QStringList());
            QVERIFY2(wholeFileSystem(QStringLiteral("fsck.exfat"), image.image()),
                     "the image is no whole exFAT");
            break;
        default: {
            const auto big = output(QStringLiteral("ntfscat"), {"-f", image.image(), "/dst/" + bigFile});
            if (!big)
                QSKIP("ntfsprogs cannot read the image here");
            QCOMPARE(*big, bigContent());
            const auto small =
                output(QStringLiteral("ntfscat"), {"-f", image.image(), "/dst/map3/bestand5.txt"});
            QCOMPARE(small.value_or("(nothing)"), readFile(source + QStringLiteral("/map3/bestand5.txt")));
            break;
        }
        }
    }

    // Through sshfs the flush at the end reaches nothing of the server: each copy is put on the
    // server's disk by itself before it takes its name. The server's folder is an ext2 image on a loop
    // device, its write-back held off: once the paste is done, the image read as a file holds the
    // content of every file copied.
    void doneMeansOnTheServersDisk() {
        EngineFixture fixture;
        const ImageDrive serverDisk(ImageKind::Ext2WholeSeconds, fixture.native(QStringLiteral("e:\\share")));
        if (!serverDisk.mounted())
            QSKIP(qPrintable(serverDisk.whyNot()));
        const SshShare share(fixture.native(QStringLiteral("e:\\share")),
                             fixture.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const WritebackHeldOff heldOff;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeTree(source);

        const engine::CopyResult done = fixture.run(folderTree(
            fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));

        QCOMPARE(outcome(done), outcome(static_cast<int>(smallFiles.size()) + 1));
        QCOMPARE(filesMissingFrom(serverDisk.image(), source), QStringList());
    }
};

int main(int argc, char** argv) {
    // The child of killedCopyLeavesNoPartialFile, with as many copies at once as a paste makes.
    if (argc == 4 && qstrcmp(argv[1], killedPasteSwitch) == 0)
        return pasteUntilKilled(argv[2], argv[3], bigBytes, engine::CopyPool::defaultThreads());
    QCoreApplication app(argc, argv);
    TestFuseDrives test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_fuseDrives.moc"
