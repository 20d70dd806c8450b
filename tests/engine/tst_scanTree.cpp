// The scan of a source tree for a tree paste, by the engine alone: every folder once, in the order of
// its characters' codes, each read once; a link loop ends; a folder that cannot be read ends the scan.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TempDrives.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTest>

using namespace testing;

namespace {

void makeFolders(EngineFixture& fixture, const QString& start, const QStringList& below) {
    createFolder(fixture.native(start));
    for (const QString& folder : below)
        createFolder(fixture.native(start + QLatin1Char('\\') + folder));
}

// Counts the readings of every folder's subfolders.
class ReadCountingFs : public FlushNotingFileSystem {
public:
    using FlushNotingFileSystem::FlushNotingFileSystem;
    QHash<QString, int> readings;
    QStringList subfolderNames(const QString& folder) override {
        ++readings[folder];
        return FlushNotingFileSystem::subfolderNames(folder);
    }
};

} // namespace

class TestScanTree : public QObject {
    Q_OBJECT
private slots:
    // The start folder first, exactly as given, then every folder below it once, ordered by its
    // characters' codes: so every folder follows its parent, and a parent's path begins its children's.
    void listsEveryFolderOnceSorted_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("below"); // made in this order
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("no subfolders") << "c:\\src" << QStringList{} << QStringList{"c:\\src"};
        QTest::newRow("chain of single subfolders")
            << "c:\\src" << QStringList{"a\\b\\c\\d\\e"}
            << QStringList{"c:\\src",          "c:\\src\\a",          "c:\\src\\a\\b",
                           "c:\\src\\a\\b\\c", "c:\\src\\a\\b\\c\\d", "c:\\src\\a\\b\\c\\d\\e"};
        QTest::newRow("several levels")
            << "c:\\src" << QStringList{"c\\s", "c\\q\\r", "b", "a\\y\\z2", "a\\y\\z", "a\\x"}
            << QStringList{"c:\\src",          "c:\\src\\a",        "c:\\src\\a\\x", "c:\\src\\a\\y",
                           "c:\\src\\a\\y\\z", "c:\\src\\a\\y\\z2", "c:\\src\\b",    "c:\\src\\c",
                           "c:\\src\\c\\q",    "c:\\src\\c\\q\\r",  "c:\\src\\c\\s"};
        QTest::newRow("case, blanks and punctuation")
            << "c:\\src"
            << QStringList{"A", "a b", "a-b", "a\\b", "B", "b", "\u00e9t\u00e9", "Z", "z\\Z", "_x", "1"}
            << QStringList{"c:\\src",       "c:\\src\\1",
                           "c:\\src\\A",    "c:\\src\\B",
                           "c:\\src\\Z",    "c:\\src\\_x",
                           "c:\\src\\a",    "c:\\src\\a b",
                           "c:\\src\\a-b",  "c:\\src\\a\\b",
                           "c:\\src\\b",    "c:\\src\\z",
                           "c:\\src\\z\\Z", "c:\\src\\\u00e9t\u00e9"};
        QTest::newRow("drive root") << "e:\\" << QStringList{"one\\two", "three"}
                                    << QStringList{"e:\\", "e:\\one", "e:\\one\\two", "e:\\three"};
        QTest::newRow("deep and wide")
            << "c:\\src" << QStringList{"y", "t\\x", "t\\u\\v\\w", "p\\s", "p\\q\\r"}
            << QStringList{"c:\\src",          "c:\\src\\p",       "c:\\src\\p\\q",
                           "c:\\src\\p\\q\\r", "c:\\src\\p\\s",    "c:\\src\\t",
                           "c:\\src\\t\\u",    "c:\\src\\t\\u\\v", "c:\\src\\t\\u\\v\\w",
                           "c:\\src\\t\\x",    "c:\\src\\y"};
    }
    void listsEveryFolderOnceSorted() {
        QFETCH(QString, start);
        QFETCH(QStringList, below);
        QFETCH(QStringList, listed);
        EngineFixture fixture;
        createFolder(fixture.native(start));
        for (const QString& folder : below)
            createFolder(
                fixture.native(start + (start.endsWith('\\') ? QString() : QStringLiteral("\\")) + folder));

        QCOMPARE(fixture.engine.scanTree(start), listed);
        QCOMPARE(fixture.progress.calls, QStringList());
    }

    // The file system leaves out a link that leads back to a folder the walk is inside, so the scan
    // ends; such a link is not listed.
    void linkLoopEnds() {
        EngineFixture fixture;
        makeFolders(fixture, QStringLiteral("c:\\src"), {QStringLiteral("a\\b")});
        QVERIFY(QFile::link(fixture.native(QStringLiteral("c:\\src")),
                            fixture.native(QStringLiteral("c:\\src\\a\\b\\toStart"))));
        QVERIFY(QFile::link(fixture.native(QStringLiteral("c:\\src\\a")),
                            fixture.native(QStringLiteral("c:\\src\\a\\toParent"))));

        QCOMPARE(fixture.engine.scanTree(QStringLiteral("c:\\src")),
                 (QStringList{"c:\\src", "c:\\src\\a", "c:\\src\\a\\b"}));
    }

    // A folder that cannot be read ends the scan with its error and its path: a partial list would let
    // the paste miss folders without a word. So does a folder that is gone by the time the walk comes
    // to it.
    void unreadableFolderEndsTheScanWithItsError_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("how"); // "refused", "not listable" or "removed"
        QTest::addColumn<int>("error");
        QTest::newRow("a folder below") << "c:\\src\\a\\x"
                                        << "refused" << host::errors::PermissionDenied;
        QTest::newRow("the start folder") << "c:\\src"
                                          << "refused" << host::errors::PermissionDenied;
        QTest::newRow("a folder found but not listable") << "c:\\src\\a"
                                                         << "not listable" << host::errors::PermissionDenied;
        QTest::newRow("a folder removed meanwhile") << ""
                                                    << "removed" << host::errors::PathNotFound;
    }
    void unreadableFolderEndsTheScanWithItsError() {
        QFETCH(QString, folder);
        QFETCH(QString, how);
        QFETCH(int, error);
        EngineFixture fixture;
        makeFolders(fixture, QStringLiteral("c:\\src"), {QStringLiteral("a\\x"), QStringLiteral("b\\y")});
        if (how == QStringLiteral("refused"))
            fixture.fs.failingFolders.insert(folder, error);
        else if (how == QStringLiteral("not listable"))
            fixture.fs.unlistableFolders.insert(folder, error);
        // Gone once the walk has listed it and gone into its sibling.
        const QString a = QStringLiteral("c:\\src\\a");
        const QString b = QStringLiteral("c:\\src\\b");
        if (how == QStringLiteral("removed"))
            fixture.fs.beforeFolderRead = [&](const QString& reading) {
                if (folder.isEmpty() && (reading == a || reading == b)) {
                    folder = reading == a ? b : a;
                    QDir(fixture.native(folder)).removeRecursively();
                }
            };

        try {
            fixture.engine.scanTree(QStringLiteral("c:\\src"));
            QFAIL("the scan went on past a folder it could not read");
        } catch (const host::HostError& raised) {
            QCOMPARE(raised.number(), error);
            QCOMPARE(raised.path(), folder);
        }
    }

    // A scan reads each folder once, when it reaches it, so a folder with many subfolders costs one
    // reading however often the walk returns to it; and the next scan reads everything again, so a
    // folder made between two scans is listed.
    void eachScanReadsEveryFolderOnce() {
        BasicEngineFixture<ReadCountingFs> fixture;
        const QStringList below{"a", "a\\x", "a\\y", "b", "b\\z", "c"};
        for (const QString& folder : below)
            createFolder(fixture.native(QStringLiteral("c:\\src\\") + folder));

        fixture.engine.scanTree(QStringLiteral("c:\\src"));
        QCOMPARE(fixture.fs.readings.value(QStringLiteral("c:\\src")), 1);
        for (const QString& folder : below)
            QCOMPARE(fixture.fs.readings.value(QStringLiteral("c:\\src\\") + folder), 1);

        createFolder(fixture.native(QStringLiteral("c:\\src\\a\\new")));
        QVERIFY(
            fixture.engine.scanTree(QStringLiteral("c:\\src")).contains(QStringLiteral("c:\\src\\a\\new")));
        QCOMPARE(fixture.fs.readings.value(QStringLiteral("c:\\src\\a")), 2);
    }
};

QTEST_GUILESS_MAIN(TestScanTree)
#include "tst_scanTree.moc"
