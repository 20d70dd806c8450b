// Which files a file source lists: the pattern and the five attribute switches.
#include "controls/FileSource.h"
#include "support/TempDrives.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using controls::FileAttribute;

// Pattern cases go straight to the free function matchesPattern, without touching a disk. The
// other tests put real files on a temporary drive c and ask a FileSource what it lists there.
// Those tests make their own TempDrives, so no file of one test or data row reaches the next.
class TestFileSource : public QObject {
    Q_OBJECT
private slots:
    void pattern_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("matches");
        // "*.*" stands for every name here: README has no dot and must still match.
        QTest::newRow("star-dot-star, no dot") << "README"
                                               << "*.*" << true;
        QTest::newRow("star-dot-star, dot") << "a.txt"
                                            << "*.*" << true;
        QTest::newRow("extension") << "foto.JPG"
                                   << "*.jpg" << true;
        QTest::newRow("other extension") << "foto.png"
                                         << "*.jpg" << false;
        QTest::newRow("question mark, one char") << "a1.txt"
                                                 << "a?.txt" << true;
        QTest::newRow("question mark, none") << "a.txt"
                                             << "a?.txt" << false;
        // A pattern covers the name from its first character: "xa.txt" contains an a but does not
        // start with one, so "a*" fails.
        QTest::newRow("whole name") << "xa.txt"
                                    << "a*" << false;
        QTest::newRow("several patterns") << "b.png"
                                          << "*.jpg;*.png" << true;
        // The blank after the semicolon is not part of the second pattern. If it were kept, a name
        // would have to start with a space and b.png would not match.
        QTest::newRow("several patterns, blanks") << "b.png"
                                                  << "*.jpg; *.png" << true;
        QTest::newRow("empty pattern") << "any"
                                       << "" << true;
        // Ignoring case has to reach beyond ASCII, so that É equals é.
        QTest::newRow("accent ignoring case") << "ÉÉN.txt"
                                              << "één*" << true;
        QTest::newRow("star in the middle") << "report-2024-final.doc"
                                            << "report*final*" << true;
    }
    void pattern() {
        QFETCH(QString, name);
        QFETCH(QString, pattern);
        QFETCH(bool, matches);
        QCOMPARE(controls::matchesPattern(name, pattern), matches);
    }

    void switches_data() {
        // Switches in the order archive, hidden, normal, read-only, system.
        QTest::addColumn<QString>("switches");
        QTest::addColumn<QStringList>("listed");
        // Archive, normal and read-only are on. With hidden off, .hidden stays out.
        QTest::newRow("defaults") << "10110" << QStringList{"plain.txt", "locked.txt"};
        QTest::newRow("all on") << "11111" << QStringList{".hidden", "locked.txt", "plain.txt"};
        QTest::newRow("all off") << "00000" << QStringList{};
        QTest::newRow("read-only only") << "00010" << QStringList{"locked.txt"};
        QTest::newRow("normal only") << "00100" << QStringList{"plain.txt"};
        // A writable ordinary file answers to archive as well as to normal, so either switch alone
        // lists plain.txt. The read-only file needs its own switch.
        QTest::newRow("archive only") << "10000" << QStringList{"plain.txt"};
        // Hidden alone lists nothing although .hidden exists. It only admits hidden files that
        // another switch selects, as the next row shows with normal.
        QTest::newRow("hidden only") << "01000" << QStringList{};
        QTest::newRow("hidden and normal") << "01100" << QStringList{".hidden", "plain.txt"};
        QTest::newRow("system only") << "00001" << QStringList{};
    }
    void switches() {
        QFETCH(QString, switches);
        QFETCH(QStringList, listed);
        testing::TempDrives drives;
        testing::createFile(drives.native("c:\\plain.txt"), "p");
        testing::createFile(drives.native("c:\\locked.txt"), "l");
        // Taking away the write permission is what makes the file read-only, so it comes after the
        // file has been written.
        QFile::setPermissions(drives.native("c:\\locked.txt"), QFile::ReadOwner | QFile::ReadGroup);
        testing::createFile(drives.native("c:\\.hidden"), "h");
        // A folder named like a file: no row expects it, so listing it would fail the rows where
        // it appeared.
        testing::createFolder(drives.native("c:\\folder.txt"));

        controls::FileSource source(drives.real);
        source.setPath("c:\\");
        const FileAttribute order[] = {FileAttribute::Archive, FileAttribute::Hidden, FileAttribute::Normal,
                                       FileAttribute::ReadOnly, FileAttribute::System};
        // Character i of the text sets switch order[i]: "00010" turns on ReadOnly alone. All five
        // are set, so the source's initial switches play no part.
        for (int i = 0; i < 5; ++i)
            source.setSwitch(order[i], switches.at(i) == QLatin1Char('1'));
        QStringList names;
        for (int i = 0; i < source.listCount(); ++i)
            names.append(source.list(i));
        // Only the expected names are sorted, so the comparison also checks the order the source
        // gives: plain.txt, locked.txt in the row becomes locked.txt, plain.txt.
        listed.sort(Qt::CaseInsensitive);
        QCOMPARE(names, listed);
    }

    void specialFilesAreNeverListed() {
        testing::TempDrives drives;
        testing::createFile(drives.native("c:\\real.txt"), "r");
        // The results are checked because a pipe or link that was not made would leave nothing to
        // exclude, and the test could pass for the wrong reason.
        QVERIFY(mkfifo(QFile::encodeName(drives.native("c:\\pipe")).constData(), 0600) == 0);
        QVERIFY(symlink("real.txt", QFile::encodeName(drives.native("c:\\link.txt")).constData()) == 0);
        QVERIFY(symlink("missing", QFile::encodeName(drives.native("c:\\dangling")).constData()) == 0);
        controls::FileSource source(drives.real);
        source.setPath("c:\\");
        // Of the four entries two remain: the real file and the link that leads to it. The pipe
        // and the link without a target are left out.
        QCOMPARE(source.listCount(), 2);
        QCOMPARE(source.list(0), QStringLiteral("link.txt"));
        QCOMPARE(source.list(1), QStringLiteral("real.txt"));
    }

    void readsAgainAfterEverySetting() {
        testing::TempDrives drives;
        testing::createFile(drives.native("c:\\a.txt"), "a");
        controls::FileSource source(drives.real);
        source.setPath("c:\\");
        QCOMPARE(source.listCount(), 1);
        testing::createFile(drives.native("c:\\b.txt"), "b");
        QCOMPARE(source.listCount(), 1); // what it read before, until told to read again
        source.refresh();
        QCOMPARE(source.listCount(), 2);
        // No refresh follows: setting the pattern alone must drop the earlier reading, taking the
        // count from 2 to 1.
        source.setPattern("b*");
        QCOMPARE(source.listCount(), 1);
        QCOMPARE(source.list(0), QStringLiteral("b.txt"));
    }
};

QTEST_GUILESS_MAIN(TestFileSource)
#include "tst_fileSource.moc"
