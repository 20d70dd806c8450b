// Drive-letter paths on a Linux file system: name mapping, resolution, listings and the folder cursor.
#include "controls/FileSource.h"
#include "controls/FolderCursor.h"
#include "host/HostError.h"
#include "host/PathTexts.h"
#include "host/linux/NameCodec.h"
#include "support/SmallFileSystem.h"
#include "support/TempDrives.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <fcntl.h>

#include <unistd.h>

// Checks drive-letter paths from their text form down to the bytes on disk. Most tests make
// temporary drives of their own, lay out files and links through native paths, and then ask about
// them through drives.real or a control built on it. A test with data rows runs its body once for
// each row and makes its drives inside that body, so no row leans on what another left behind. The
// tests of drive letters work on mount text or letter lists instead, and the two that read the
// machine's own mount table allow for whatever else is mounted there.
Q_DECLARE_METATYPE(host::ProbeMask)
Q_DECLARE_METATYPE(host::ReadOnlyDetail)

using testing::createFile;
using testing::createFolder;

namespace {

// Makes a file whose native name is exactly these bytes.
void createRaw(const QString& folder, const QByteArray& name) {
    // The folder goes through QFile::encodeName, but the name is joined on as raw bytes. Built as
    // a QString, a name with a byte such as 0xFF would depend on the very conversions these tests
    // are about.
    createFolder(folder);
    const QByteArray path = QFile::encodeName(folder) + '/' + name;
    FILE* f = fopen(path.constData(), "w");
    // A failing QVERIFY returns from this helper only. The calling test is marked as failed but
    // runs on, so it must not count on the file being there.
    QVERIFY(f != nullptr);
    fputs("x", f);
    fclose(f);
}

} // namespace

// Qt Test runs each private slot as a test and pairs it by name with the slot that ends in _data.
// Renaming one of such a pair without the other cuts the test off from its rows.
class TestPaths : public QObject {
    Q_OBJECT
private slots:
    void namesRoundTrip_data() {
        QTest::addColumn<QByteArray>("native");
        QTest::newRow("plain") << QByteArray("foto.jpg");
        QTest::newRow("dutch accents") << QByteArray("Kopi\xc3\xabren \xc3\xa9\xc3\xa9n.txt");
        QTest::newRow("backslash") << QByteArray("a\\b");
        // The bytes FF and FE occur nowhere in valid UTF-8, so a plain decoder would replace both
        // by the same character and lose which was which.
        QTest::newRow("invalid utf-8") << QByteArray("bad\xff\xfe name");
        // C3 opens a sequence of two bytes, and here the name ends before the second.
        QTest::newRow("truncated sequence") << QByteArray("cut\xc3");
        // EF 81 9C is valid UTF-8 for U+F05C. The name must come back as these three bytes and not
        // as a backslash.
        QTest::newRow("private-use character itself") << QByteArray("pua\xef\x81\x9c");
        // One character of four bytes, which takes two UTF-16 units in the text.
        QTest::newRow("emoji") << QByteArray("smile \xf0\x9f\x98\x80");
    }
    void namesRoundTrip() {
        QFETCH(QByteArray, native);
        const QString text = host::names::toText(native);
        // The backslash parts the folders of a drive-letter path, so one left in a name's text
        // would split that name in two as soon as it was put into a path.
        QVERIFY(!text.contains(QLatin1Char('\\')));
        QCOMPARE(host::names::toNative(text), native);
    }

    // The second literal is broken off before its b because a hex escape takes in every hex digit
    // that follows: \x9cb would be read as a single escape.
    void distinctNamesGiveDistinctTexts() {
        // A backslash and a literal U+F05C must not meet in one text.
        QVERIFY(host::names::toText("a\\b") != host::names::toText("a\xef\x81\x9c"
                                                                   "b"));
    }

    void oddNamesListAndCopyLikeAnyOther() {
        testing::TempDrives drives;
        const QByteArray odd[] = {"a\\b.txt", "bad\xff.txt", "caf\xc3\xa9.txt"};
        for (const QByteArray& name : odd)
            createRaw(drives.native("c:\\src"), name);
        controls::FileSource source(drives.real);
        source.setPath("c:\\src");
        QCOMPARE(source.listCount(), 3);
        createFolder(drives.native("d:\\dst"));
        // Each name is taken from the listing and not from the array above, so the text a listing
        // hands out must be good enough to copy and probe by. Probing the copy must give that same
        // text back.
        for (int i = 0; i < 3; ++i) {
            const QString name = source.list(i);
            drives.real.copyFile("c:\\src\\" + name, "d:\\dst\\" + name);
            QCOMPARE(drives.real.probe("d:\\dst\\" + name, host::ProbeMask::PlainFiles), name);
        }
        // This looks for the original bytes without going through the codec. A copy made under a
        // changed name that still maps to the same text would pass the probe above but fail here.
        for (const QByteArray& name : odd)
            QVERIFY(access((QFile::encodeName(drives.native("d:\\dst")) + '/' + name).constData(), F_OK) ==
                    0);
    }

    void folderText_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<QString>("expected");
        QTest::newRow("root") << "c:\\"
                              << "c:\\";
        QTest::newRow("root without backslash") << "c:"
                                                << "c:\\";
        QTest::newRow("capital drive letter") << "C:\\"
                                              << "c:\\";
        QTest::newRow("folder") << "c:\\Foto\\Jan"
                                << "c:\\Foto\\Jan";
        QTest::newRow("trailing backslash") << "c:\\Foto\\Jan\\"
                                            << "c:\\Foto\\Jan";
        // Both folders are given in the wrong case, and both must come back as they are spelled on
        // the disk.
        QTest::newRow("case differs") << "c:\\foto\\JAN"
                                      << "c:\\Foto\\Jan";
        // Ignoring case must reach beyond ASCII: the capital É has to find the small é.
        QTest::newRow("accented, case differs") << "c:\\ÉÉN"
                                                << "c:\\één";
    }
    void folderText() {
        QFETCH(QString, given);
        QFETCH(QString, expected);
        testing::TempDrives drives;
        createFolder(drives.native("c:\\Foto\\Jan"));
        createFolder(drives.native("c:\\één"));
        // The answer carries the spelling of the disk whichever spelling was given, so later
        // comparisons by text can be exact.
        QCOMPARE(drives.real.folderText(given, host::FolderMatch::ExactOrSingleCaseTwin), expected);
    }

    void unreachableFolders_data() {
        QTest::addColumn<QString>("given");
        QTest::addColumn<int>("number");
        QTest::newRow("missing") << "c:\\nothing" << host::errors::PathNotFound;
        // Both c:\twins and c:\Twins exist and neither is spelled TWINS. With two candidates there
        // is no single twin to settle on, so the path counts as not found.
        QTest::newRow("ambiguous case") << "c:\\TWINS" << host::errors::PathNotFound;
        QTest::newRow("a file") << "c:\\file.txt" << host::errors::PathNotFound;
        // A letter outside the drive table has an error number of its own, apart from that of a
        // folder missing on a known drive.
        QTest::newRow("unknown drive") << "q:\\" << host::errors::DriveNotReady;
        // The native folder above the root of c: does exist, so simply following the two dots
        // would leave the drive. The path must be refused instead.
        QTest::newRow("climbs out") << "c:\\.." << host::errors::PathNotFound;
    }
    void unreachableFolders() {
        QFETCH(QString, given);
        QFETCH(int, number);
        testing::TempDrives drives;
        createFolder(drives.native("c:\\twins"));
        createFolder(drives.native("c:\\Twins"));
        createFile(drives.native("c:\\file.txt"), "x");
        // folderText reports failure by throwing, so reaching QFAIL means that the path was
        // resolved after all.
        try {
            drives.real.folderText(given, host::FolderMatch::ExactOrSingleCaseTwin);
            QFAIL("no error");
        } catch (const host::HostError& error) {
            QCOMPARE(error.number(), number);
            QVERIFY(!error.text().isEmpty());
        }
    }

    void listingOrderIgnoresCase() {
        testing::TempDrives drives;
        for (const char* name : {"beta", "Alpha", "alpha", "Gamma", "_under"})
            createFolder(drives.native(QStringLiteral("c:\\") + name));
        // A plain file beside the folders, which must stay out of the list of subfolders.
        createFile(drives.native("c:\\file"), "x");
        // The underscore (5F) lies between the capitals (41 to 5A) and the small letters (61 to
        // 7A), so its place at the front shows that names are compared in small letters. Alpha and
        // alpha are then equal, and the capital comes first by its byte.
        QCOMPARE(drives.real.subfolderNames("c:\\"),
                 (QStringList{"_under", "Alpha", "alpha", "beta", "Gamma"}));
    }

    // Names that are not plain ASCII take their place by their folded text too, among the ASCII ones:
    // letters with accents, the sharp s, a backslash and a byte that is not UTF-8.
    void listingOrderOfEveryKindOfName() {
        testing::TempDrives drives;
        const QByteArray folder = QFile::encodeName(drives.native("c:\\mixed"));
        QDir().mkpath(QString::fromLocal8Bit(folder));
        // Pairs such as ete and Ete, or a and A, are equal once folded and need the second
        // comparison below. The e after the sharp s is added apart because \x9fe would be read as
        // one hex escape.
        const QList<QByteArray> names{"Zeta",
                                      "\xc3\xa9t\xc3\xa9",
                                      "\xc3\x89t\xc3\xa9",
                                      "ete",
                                      "Ete",
                                      QByteArray("stra\xc3\x9f") + 'e',
                                      "strasse",
                                      "back\\slash",
                                      "bad\xff",
                                      "BAD",
                                      "_x",
                                      "\xc3\x84pfel",
                                      "apfel",
                                      "a",
                                      "A"};
        // One check covers both calls: if open fails it returns -1, and closing -1 fails too.
        for (const QByteArray& name : names)
            QVERIFY(::close(::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT, 0644)) == 0);
        QStringList listed;
        for (const host::FileEntry& entry :
             drives.real.fileEntries("c:\\mixed", host::ReadOnlyDetail::NotNeeded))
            listed.append(entry.name);
        // The expected list holds the same names as the listing, sorted again, so comparing the
        // two tests the order alone. A name left out shows up only in the comparison of sizes.
        QStringList expected = listed;
        // Names with equal folded texts are ordered by their native bytes. Two names in one folder
        // differ in at least one byte, so no tie remains and the order does not depend on how the
        // sort treats equal elements.
        std::sort(expected.begin(), expected.end(), [](const QString& a, const QString& b) {
            const int byText = a.toCaseFolded().compare(b.toCaseFolded());
            return byText != 0 ? byText < 0 : host::names::toNative(a) < host::names::toNative(b);
        });
        QCOMPARE(listed.size(), names.size());
        QCOMPARE(listed, expected);
    }

    // A folder of many files is read, sorted and turned into entries in parts, with the caller's work
    // run between them; the listing is the very one made in one go. The names mix case, so the runs
    // sorted apart must merge into the order that ignores case.
    void longListingRunsBetweenItsParts_data() {
        QTest::addColumn<host::ReadOnlyDetail>("detail");
        QTest::newRow("without read-only detail") << host::ReadOnlyDetail::NotNeeded;
        QTest::newRow("with read-only detail") << host::ReadOnlyDetail::Needed;
    }
    void longListingRunsBetweenItsParts() {
        QFETCH(host::ReadOnlyDetail, detail);
        testing::TempDrives drives;
        const QString folder = drives.native("c:\\many");
        createFolder(folder);
        // 7919 shares no factor with 20000, so the remainders take each number from 0 to 19999
        // once, in scattered order: 0, 7919, 15838, 3757 and so on. That gives 20000 different
        // names, every third one with a capital F, made in an order far from sorted.
        for (int i = 0; i < 20000; ++i) {
            const QString name =
                QStringLiteral("%1ile%2").arg(i % 3 == 0 ? 'F' : 'f').arg((i * 7919) % 20000);
            // The temporary QFile closes the file again at the end of the statement, so the loop
            // does not run out of descriptors.
            QFile(folder + QLatin1Char('/') + name).open(QIODevice::WriteOnly);
        }
        int parts = 0;
        const QList<host::FileEntry> inParts =
            drives.real.fileEntries("c:\\many", detail, [&parts] { ++parts; });
        const QList<host::FileEntry> inOneGo = drives.real.fileEntries("c:\\many", detail);
        // The exact number of parts is left open. Ten is a floor that a listing made in a single
        // piece cannot reach.
        QVERIFY2(parts >= 10, qPrintable(QString::number(parts)));
        QCOMPARE(inParts.size(), 20000);
        for (qsizetype i = 0; i < inOneGo.size(); ++i)
            QCOMPARE(inParts.at(i).name, inOneGo.at(i).name);
        // Comparing neighbours is enough: if no name sorts after the next one, the whole list is
        // in order.
        for (qsizetype i = 1; i < inParts.size(); ++i)
            QVERIFY(inParts.at(i - 1).name.compare(inParts.at(i).name, Qt::CaseInsensitive) <= 0);

        // The file list passes the pause on to the listing, and takes its own turns while it filters.
        controls::FileSource source(drives.real, controls::FileSwitches::all());
        int sourceParts = 0;
        // Set before the path, so that it is in place whenever the source reads the folder.
        source.setBetweenParts([&sourceParts] { ++sourceParts; });
        source.setPath("c:\\many");
        QCOMPARE(source.listCount(), 20000);
        // The counter parts still holds the calls of the first listing alone, as the listing in
        // one go was given no callback. The source has to exceed it through the turns it takes
        // while filtering.
        QVERIFY(sourceParts > parts);
        QCOMPARE(source.list(0), inOneGo.at(0).name);
    }

    void cursorWalksUpAndDown() {
        testing::TempDrives drives;
        createFolder(drives.native("d:\\a\\b\\c1"));
        createFolder(drives.native("d:\\a\\b\\c2"));
        controls::FolderCursor cursor(drives.real);
        // The path is given in the wrong case on purpose. The texts checked below, of the folder
        // itself, its parents and its subfolders, are all in the spelling of the disk.
        cursor.setPath("D:\\A\\b");
        QCOMPARE(cursor.path(), QStringLiteral("d:\\a\\b"));
        QCOMPARE(cursor.listCount(), 2);
        QCOMPARE(cursor.list(0), QStringLiteral("d:\\a\\b\\c1"));
        QCOMPARE(cursor.list(1), QStringLiteral("d:\\a\\b\\c2"));
        // Indexes from 0 up are the subfolders, -1 is the current folder, and each step further
        // down is one parent higher. From d:\a\b the root is at -3, and -4 lies past it and gives
        // an empty text.
        QCOMPARE(cursor.list(-1), QStringLiteral("d:\\a\\b"));
        QCOMPARE(cursor.list(-2), QStringLiteral("d:\\a"));
        QCOMPARE(cursor.list(-3), QStringLiteral("d:\\"));
        QCOMPARE(cursor.list(-4), QString());
        QCOMPARE(cursor.indexOf("d:\\a\\b\\c2"), 1);
        // Unlike setPath, indexOf compares case exactly. Its -1 for "not found" is also the index
        // of the current folder in list(), so test the result before passing it on.
        QCOMPARE(cursor.indexOf("d:\\a\\b\\C2"), -1);
        // A folder reaches the same text as subfolder, as current folder and as parent.
        cursor.setPath(cursor.list(0));
        QCOMPARE(cursor.list(-1), QStringLiteral("d:\\a\\b\\c1"));
        cursor.setPath("d:\\");
        QCOMPARE(cursor.list(0), QStringLiteral("d:\\a"));
        // At the root, -1 is already the root itself, so the empty text comes at -2.
        QCOMPARE(cursor.list(-2), QString());
    }

    void refreshSeesChangesAtOnce() {
        testing::TempDrives drives;
        createFolder(drives.native("c:\\top\\one"));
        controls::FolderCursor cursor(drives.real);
        cursor.setPath("c:\\top");
        QCOMPARE(cursor.listCount(), 1);
        // Only the state after refresh() is pinned down. Whether the cursor would notice the new
        // folder without it is left open.
        createFolder(drives.native("c:\\top\\two"));
        cursor.refresh();
        QCOMPARE(cursor.listCount(), 2);
        QDir(drives.native("c:\\top\\one")).removeRecursively();
        cursor.refresh();
        QCOMPARE(cursor.listCount(), 1);
        // The folder that stood at index 1 has moved up to 0, so an index kept from before a
        // refresh may mean another folder after it.
        QCOMPARE(cursor.list(0), QStringLiteral("c:\\top\\two"));
    }

    void linkBackUpIsLeftOut() {
        testing::TempDrives drives;
        createFolder(drives.native("c:\\data\\sub"));
        createFolder(drives.native("c:\\other"));
        // The target is relative to the folder that holds the link, so up leads to c:\data, which
        // is above it. Listed as a subfolder, it would send a walk through the tree round in
        // circles.
        QVERIFY(symlink("..", QFile::encodeName(drives.native("c:\\data\\sub\\up")).constData()) == 0);
        // This link leads to a folder that is not above it, so it must be listed like a real
        // subfolder.
        QVERIFY(symlink(QFile::encodeName(drives.native("c:\\other")).constData(),
                        QFile::encodeName(drives.native("c:\\data\\side")).constData()) == 0);
        QCOMPARE(drives.real.subfolderNames("c:\\data\\sub"), QStringList());
        QCOMPARE(drives.real.subfolderNames("c:\\data"), (QStringList{"side", "sub"}));
    }

    void probe_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<host::ProbeMask>("mask");
        QTest::addColumn<QString>("expected");
        const host::ProbeMask plainFiles = host::ProbeMask::PlainFiles;
        const host::ProbeMask foldersToo = host::ProbeMask::FoldersToo;
        // A hit gives the bare name without its folder, and anything not found gives an empty
        // text.
        QTest::newRow("file, plain files") << "c:\\f.txt" << plainFiles << "f.txt";
        // probe accepts no twin in another case, where folderText would.
        QTest::newRow("file, other case") << "c:\\F.TXT" << plainFiles << "";
        QTest::newRow("hidden file, plain files") << "c:\\.h" << plainFiles << "";
        QTest::newRow("folder, plain files") << "c:\\dir" << plainFiles << "";
        QTest::newRow("folder, folders too") << "c:\\dir" << foldersToo << "dir";
        // The wider mask takes in folders whose names begin with a dot, while the plain one passes
        // over the hidden file above.
        QTest::newRow("dot folder, folders too") << "c:\\.git" << foldersToo << ".git";
        QTest::newRow("file, folders too") << "c:\\f.txt" << foldersToo << "f.txt";
        QTest::newRow("missing") << "c:\\none" << foldersToo << "";
        // A missing parent folder also gives the empty text. An exception would fail the row.
        QTest::newRow("missing parent") << "c:\\none\\f" << plainFiles << "";
        QTest::newRow("link to a file") << "c:\\link.txt" << plainFiles << "link.txt";
    }
    void probe() {
        QFETCH(QString, path);
        QFETCH(host::ProbeMask, mask);
        QFETCH(QString, expected);
        testing::TempDrives drives;
        createFile(drives.native("c:\\f.txt"), "x");
        createFile(drives.native("c:\\.h"), "x");
        createFolder(drives.native("c:\\dir"));
        createFolder(drives.native("c:\\.git"));
        // The target is relative and so is looked up beside the link. The probe must answer with
        // the name of the link, not with that of the file it leads to.
        QVERIFY(QFile::link("f.txt", drives.native("c:\\link.txt")));
        QCOMPARE(drives.real.probe(path, mask), expected);
    }

    void sameOrBelowByText_data() {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same") << "c:\\data"
                              << "c:\\data" << true;
        QTest::newRow("below") << "c:\\data\\backup"
                               << "c:\\data" << true;
        // The text c:\data2 does begin with c:\data. What tells them apart is that no backslash
        // follows the shared part.
        QTest::newRow("name only begins the same") << "c:\\data2"
                                                   << "c:\\data" << false;
        // The root already ends in a backslash, so adding another before comparing would make it
        // match nothing.
        QTest::newRow("root holds all") << "c:\\data"
                                        << "c:\\" << true;
        QTest::newRow("outer with backslash") << "c:\\data\\backup"
                                              << "c:\\data\\" << true;
        QTest::newRow("above") << "c:\\data"
                               << "c:\\data\\backup" << false;
        // The comparison works on the texts alone and does not look for the spelling on a disk, so
        // a different case means a different folder.
        QTest::newRow("case differs") << "c:\\Data\\backup"
                                      << "c:\\data" << false;
        QTest::newRow("other drive") << "d:\\data"
                                     << "c:\\data" << false;
    }
    void sameOrBelowByText() {
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        QFETCH(bool, expected);
        QCOMPARE(host::isSameOrBelowByText(inner, outer), expected);
    }

    void sameOrInside_data() {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<QString>("outer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("same") << "c:\\data"
                              << "c:\\data" << true;
        QTest::newRow("below") << "c:\\data\\backup"
                               << "c:\\data" << true;
        // Neither new nor deeper exists, so the answer has to come from the part of the path that
        // does, c:\data.
        QTest::newRow("below, not yet made") << "c:\\data\\new\\deeper"
                                             << "c:\\data" << true;
        QTest::newRow("name only begins the same") << "c:\\data2"
                                                   << "c:\\data" << false;
        QTest::newRow("root holds all") << "c:\\data"
                                        << "c:\\" << true;
        // By its text this path lies outside c:\data. Only following the link shows that it is the
        // backup folder inside it.
        QTest::newRow("through a link") << "c:\\link\\backup"
                                        << "c:\\data" << true;
        QTest::newRow("other drive, same folder") << "e:\\backup"
                                                  << "c:\\data" << true;
        QTest::newRow("beside") << "d:\\data"
                                << "c:\\data" << false;
    }
    void sameOrInside() {
        QFETCH(QString, inner);
        QFETCH(QString, outer);
        QFETCH(bool, expected);
        // Only c: and d: are made here, as e: is added by hand in the table below.
        testing::TempDrives drives("cd");
        createFolder(drives.native("c:\\data\\backup"));
        createFolder(drives.native("c:\\data2"));
        createFolder(drives.native("d:\\data"));
        QVERIFY(symlink(QFile::encodeName(drives.native("c:\\data")).constData(),
                        QFile::encodeName(drives.native("c:\\link")).constData()) == 0);
        // e: is a second drive letter for c:\data.
        host::LinuxFileSystem withAlias(host::drivesAt({{QLatin1Char('c'), drives.native("c:\\")},
                                                        {QLatin1Char('d'), drives.native("d:\\")},
                                                        {QLatin1Char('e'), drives.native("c:\\data")}}));
        // The question goes to withAlias because its table is the one that gives e: its meaning.
        // There e:\backup is the native folder data/backup of c:, which lies inside c:\data
        // although the letters differ.
        QCOMPARE(withAlias.isSameOrInside(inner, outer), expected);
    }

    void drivesFromMountInfo() {
        // The fifth field is the mount point, and the type of file system follows the lone dash.
        // Optional fields such as shared:5 may stand before that dash, so the type cannot be found
        // by counting from the start of the line.
        const QByteArray mountInfo = "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
                                     "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
                                     "27 1 8:1 / / rw,relatime - ext4 /dev/sda1 rw\n"
                                     "40 27 8:17 / /mnt/backup rw - ext4 /dev/sdb1 rw\n"
                                     "41 27 8:33 / /media/anna/USB\\040STICK rw - vfat /dev/sdc1 rw\n"
                                     "42 27 8:2 / /home rw - ext4 /dev/sda2 rw\n"
                                     "43 27 0:50 / /mnt/merged rw - overlay overlay rw\n"
                                     "44 27 0:51 / /run/user/0 rw - tmpfs tmpfs rw\n"
                                     "45 27 8:49 / /run/media/anna/CAMERA rw shared:5 - exfat /dev/sdd1 rw\n"
                                     "46 27 8:3 / /srv rw - ext4 /dev/sda3 rw\n";
        const host::DriveTable drives = host::drivesFromMountInfo(mountInfo);
        QStringList entries;
        for (const host::Drive& drive : drives)
            entries.append(drive.entryText);
        // Letters after c: go by sorted mount point and not by the order of the table, where
        // /mnt/backup comes before /home. The line for /srv is left out although it is ext4 on a
        // disk just like /home, so the place of a mount counts as well as its type.
        QCOMPARE(entries, (QStringList{"c: [/]", "d: [/home]", "e: [/media/anna/USB STICK]",
                                       "f: [/mnt/backup]", "g: [/run/media/anna/CAMERA]"}));
        // The mount table writes a space as the octal escape \040. The native root must hold the
        // real space, or no file below it could be opened.
        QCOMPARE(drives[2].nativeRoot, QByteArray("/media/anna/USB STICK"));
    }

    // The letters while the program runs: a drive keeps its letter while it stays mounted, one that
    // goes away frees its letter, and a new one takes the first free letter from d; c: always stays.
    void lettersFollowTheMounts_data() {
        QTest::addColumn<QStringList>("current"); // letter=root
        QTest::addColumn<QStringList>("roots");   // the drives beside c: now, in mount-point order
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("nothing changed")
            << QStringList{"c=/", "d=/media/a", "e=/mnt/b"} << QStringList{"/media/a", "/mnt/b"}
            << QStringList{"c: [/]", "d: [/media/a]", "e: [/mnt/b]"};
        QTest::newRow("a new drive takes the first free letter")
            << QStringList{"c=/", "d=/media/a"} << QStringList{"/media/a", "/media/b"}
            << QStringList{"c: [/]", "d: [/media/a]", "e: [/media/b]"};
        // /media/a sorts before /mnt/x, yet d is taken, so it gets e. The result is in order of
        // letters, not of mount points.
        QTest::newRow("a new drive earlier in mount-point order leaves the others their letters")
            << QStringList{"c=/", "d=/mnt/x"} << QStringList{"/media/a", "/mnt/x"}
            << QStringList{"c: [/]", "d: [/mnt/x]", "e: [/media/a]"};
        QTest::newRow("a removal frees its letter, the others keep theirs")
            << QStringList{"c=/", "d=/media/a", "e=/media/b", "f=/media/c"}
            << QStringList{"/media/a", "/media/c"} << QStringList{"c: [/]", "d: [/media/a]", "f: [/media/c]"};
        QTest::newRow("a freed letter goes to the next new drive")
            << QStringList{"c=/", "d=/media/a", "f=/media/c"} << QStringList{"/media/a", "/media/c", "/mnt/z"}
            << QStringList{"c: [/]", "d: [/media/a]", "e: [/mnt/z]", "f: [/media/c]"};
        // The letters e and g are held, which leaves d, f and h as the first free ones. The three
        // new drives take them in that order.
        QTest::newRow("several new drives fill the gaps in mount-point order")
            << QStringList{"c=/", "e=/mnt/e", "g=/mnt/g"}
            << QStringList{"/media/1", "/media/2", "/media/3", "/mnt/e", "/mnt/g"}
            << QStringList{"c: [/]",        "d: [/media/1]", "e: [/mnt/e]",
                           "f: [/media/2]", "g: [/mnt/g]",   "h: [/media/3]"};
        QTest::newRow("one goes, another comes in the same reading: the letter passes on")
            << QStringList{"c=/", "d=/media/a"} << QStringList{"/media/b"}
            << QStringList{"c: [/]", "d: [/media/b]"};
        QTest::newRow("every drive beside c: gone")
            << QStringList{"c=/", "d=/media/a", "e=/mnt/b"} << QStringList{} << QStringList{"c: [/]"};
        QTest::newRow("letters the start-up gave in another order stay")
            << QStringList{"c=/", "d=/mnt/z", "e=/media/a"} << QStringList{"/media/a", "/media/n", "/mnt/z"}
            << QStringList{"c: [/]", "d: [/mnt/z]", "e: [/media/a]", "f: [/media/n]"};
        QStringList full{"c=/"};
        QStringList fullRoots;
        QStringList fullEntries{"c: [/]"};
        // With c: this fills all 24 letters from c to z.
        for (char16_t letter = u'd'; letter <= u'z'; ++letter) {
            const QString root = QStringLiteral("/mnt/") + QChar(letter);
            full.append(QChar(letter) + QLatin1Char('=') + root);
            fullRoots.append(root);
            fullEntries.append(QChar(letter) + QStringLiteral(": [") + root + QLatin1Char(']'));
        }
        // The extra drive finds no free letter and is left out of the table. It must not push out
        // a drive that has one.
        QTest::newRow("no letter after z") << full << (QStringList(fullRoots) << "/mnt/zz") << fullEntries;
        QStringList oneFreed = fullRoots;
        oneFreed.removeOne(QStringLiteral("/mnt/k"));
        QStringList oneFreedEntries = fullEntries;
        // The entry is replaced where it stands, because /mnt/zz takes over the letter k and the
        // table stays in order of letters.
        oneFreedEntries.replace(oneFreedEntries.indexOf(QStringLiteral("k: [/mnt/k]")),
                                QStringLiteral("k: [/mnt/zz]"));
        QTest::newRow("the one left without a letter takes the first one freed")
            << full << (oneFreed << "/mnt/zz") << oneFreedEntries;
    }
    void lettersFollowTheMounts() {
        QFETCH(QStringList, current);
        QFETCH(QStringList, roots);
        QFETCH(QStringList, entries);
        QList<QPair<QChar, QString>> table;
        // The text d=/media/a splits into the letter at position 0 and the root from position 2
        // on, past the equals sign.
        for (const QString& drive : current)
            table.append({drive.at(0), drive.mid(2)});
        QList<QByteArray> nativeRoots;
        for (const QString& root : roots)
            nativeRoots.append(QFile::encodeName(root));
        QStringList followed;
        // The roots passed in do not include that of c:, which has to stay in the result all the
        // same.
        for (const host::Drive& drive : host::followMounts(host::drivesAt(table), nativeRoots))
            followed.append(drive.entryText);
        QCOMPARE(followed, entries);
    }

    // The file system takes up a drive change only when asked, and says whether its drives changed.
    void refreshTakesUpTheMounts() {
        testing::TempDrives drives("cde");
        createFolder(drives.native("e:\\foto"));
        const QStringList atStart = drives.real.driveEntries();
        QCOMPARE(drives.real.refreshDrives(), false);
        const QString stick = drives.mountDrive("stick");
        // The unmount happens before any refresh, so the file system meets the new drive and the
        // lost one in a single step, and the letter d passes straight from one to the other.
        drives.unmountDrive(QLatin1Char('d'));
        QCOMPARE(drives.real.driveEntries(), atStart);
        QCOMPARE(drives.real.refreshDrives(), true);
        QCOMPARE(drives.real.driveEntries(), (QStringList{atStart[0], "d: [" + stick + "]", atStart[2]}));
        QCOMPARE(drives.real.subfolderNames("e:\\"), QStringList{"foto"});
        // The change has been taken up by the call before, so a second one has nothing left to
        // report.
        QCOMPARE(drives.real.refreshDrives(), false);
        // A file system made with a table of its own keeps it.
        host::LinuxFileSystem fixed(host::drivesAt({{QLatin1Char('c'), drives.root()}}));
        QCOMPARE(fixed.refreshDrives(), false);
    }

    // The machine's mount table tells of a mount and an unmount through the event loop (root, tmpfs).
    void machineMountsAreWatched() {
        // Declared before the mounts, so it is destroyed after them. The folder must not be
        // removed while something is still mounted in it.
        QTemporaryDir dir;
        const std::unique_ptr<host::DriveSource> source = host::mountedDriveSource();
        QFile mountInfo(QStringLiteral("/proc/self/mountinfo"));
        QVERIFY(mountInfo.open(QIODevice::ReadOnly));
        QCOMPARE(source->roots(), host::driveRootsFromMountInfo(mountInfo.readAll()));
        int told = 0;
        source->watch([&told] { ++told; });
        QTest::qWait(50);
        // Nothing changed here, so no word keeps coming: a mark the watch failed to take up would tell
        // at every turn of the event loop. Other tests may mount a drive of their own meanwhile,
        // which the machine's table rightly tells of, so a word or two may come.
        QVERIFY2(told < 10, qPrintable(QString::number(told)));
        {
            testing::SmallFileSystem mounted(dir.path() + QStringLiteral("/m"), "64k");
            if (!mounted.mounted())
                QSKIP(qPrintable(mounted.whyNot()));
            QTRY_VERIFY_WITH_TIMEOUT(told >= 1, 1000);
            // Reset while the drive is still mounted, so the wait after the block cannot be met by
            // the word about mounting and needs a new one, which the unmount at the closing brace
            // brings.
            told = 0;
        }
        QTRY_VERIFY_WITH_TIMEOUT(told >= 1, 1000);
        // An empty function ends the watch.
        source->watch({});
        told = 0;
        {
            testing::SmallFileSystem mounted(dir.path() + QStringLiteral("/n"), "64k");
            // The wait runs the event loop, which is how word of a mount arrives. Without it the
            // count would be 0 even if the watch were still on.
            QTest::qWait(100);
        }
        QCOMPARE(told, 0); // no longer watched
    }

    void machineDrivesStartWithRoot() {
        const host::DriveTable drives = host::mountedDrives();
        QVERIFY(!drives.isEmpty());
        QCOMPARE(drives.first().entryText, QStringLiteral("c: [/]"));
        // At the start the letters run on without a gap, so the drive at index 1 is d:. Gaps come
        // only later, when a drive goes away while the others keep their letters.
        for (qsizetype i = 1; i < drives.size(); ++i)
            QCOMPARE(drives[i].letter, QChar(char16_t(u'c' + i)));
    }
};

// The application made here has no window system but does have the event loop that the watch and
// the waits need.
QTEST_GUILESS_MAIN(TestPaths)
#include "tst_paths.moc"
