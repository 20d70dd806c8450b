// The paste of a folder with all its subfolders, by the engine alone: where each folder lands, the
// marked folders, the folder bar, Stop and errors in the walk, and the wait for a new folder.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace testing;
using engine::PasteRule;

namespace {

const QStringList sourceFiles{"top.txt",     ".hidden",         "empty",      "a/one.txt",
                              "a/b/two.txt", "a/b/c/three.txt", "d/four.txt", "d/e/empty"};
// The tree as the scan lists it: src, src\a, src\a\b, src\a\b\c, src\d, src\d\e.
constexpr int treeFolders = 6;

engine::CopyResult pasteTree(EngineFixture& fixture, const QString& target,
                             PasteRule rule = PasteRule::ReplaceAll) {
    return fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), target, rule));
}

template <typename Fixture> bool exists(const Fixture& fixture, const QString& path) {
    return QFileInfo::exists(fixture.native(path));
}

QStringList barFromZeroTo(int done, int total) {
    QStringList bar;
    for (int i = 0; i <= done; ++i)
        bar.append(QStringLiteral("tree %1/%2").arg(i).arg(total));
    return bar;
}

// A file system on which a new folder shows only after a number of looks, or never; it notes whether
// the engine handed anything to the window while it waited.
class SlowFolderFs : public FlushNotingFileSystem {
public:
    using FlushNotingFileSystem::FlushNotingFileSystem;
    int looksBeforeShowing = -1; // -1: a created folder never shows
    int looksWhileWaiting = 0;
    QString created;
    qsizetype shownWhenCreated = 0;
    bool shownWhileWaiting = false;

    void createFolder(const QString& folder, const QString& modelFolder) override {
        FlushNotingFileSystem::createFolder(folder, modelFolder);
        created = folder;
        shownWhenCreated = notes->size();
    }
    QString probe(const QString& path, host::ProbeMask mask) override {
        if (!created.isEmpty() && path == created) {
            ++looksWhileWaiting;
            shownWhileWaiting = shownWhileWaiting || notes->size() != shownWhenCreated;
            if (looksBeforeShowing < 0 || looksWhileWaiting <= looksBeforeShowing)
                return QString();
            created.clear();
        }
        return FlushNotingFileSystem::probe(path, mask);
    }
};

// Claims that every path beginning with two backslashes is a folder that keeps what Linux keeps.
class ServerPathFs : public FlushNotingFileSystem {
public:
    using FlushNotingFileSystem::FlushNotingFileSystem;
    QString probe(const QString& path, host::ProbeMask mask) override {
        if (path.startsWith(QStringLiteral("\\\\")))
            return QStringLiteral("x");
        return FlushNotingFileSystem::probe(path, mask);
    }
    host::TargetFolderTraits prepareTargetFolder(const QString& targetFolder, const QString& sourceFolder,
                                                 const std::function<void()>& betweenParts) override {
        if (targetFolder.startsWith(QStringLiteral("\\\\")))
            return {};
        return FlushNotingFileSystem::prepareTargetFolder(targetFolder, sourceFolder, betweenParts);
    }
};

} // namespace

class TestFolderTree : public QObject {
    Q_OBJECT
private slots:
    // Into an existing folder, a folder the paste makes, or the root of a drive; from a folder or from
    // the root of a drive. Hidden and empty files and empty folders come along, every file keeps its
    // time, and the count runs on from folder to folder.
    void copiesTheWholeTree_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("replacing") << PasteRule::ReplaceAll << "c:\\src"
                                   << "d:\\dst" << true;
        QTest::newRow("only where needed") << PasteRule::OnlyWhereNeeded << "c:\\src"
                                           << "d:\\dst" << true;
        QTest::newRow("drive root") << PasteRule::ReplaceAll << "c:\\src"
                                    << "e:\\" << true;
        QTest::newRow("missing root is made") << PasteRule::ReplaceAll << "c:\\src"
                                              << "d:\\new" << false;
        QTest::newRow("existing root") << PasteRule::ReplaceAll << "c:\\src"
                                       << "d:\\" << true;
        QTest::newRow("from a drive root") << PasteRule::OnlyWhereNeeded << "e:\\"
                                           << "d:\\dst" << true;
    }
    void copiesTheWholeTree() {
        QFETCH(PasteRule, rule);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(bool, targetExists);
        EngineFixture fixture;
        makeFiles(fixture.native(source), sourceFiles);
        createFolder(fixture.native(source + QStringLiteral("\\d\\emptyFolder").mid(source.endsWith('\\'))));
        if (targetExists)
            createFolder(fixture.native(target));

        const engine::CopyResult result = fixture.run(folderTree(fixture.engine, source, target, rule));

        QCOMPARE(outcome(result), outcome(static_cast<int>(sourceFiles.size())));
        QCOMPARE(filesPicture(fixture.native(target)), filesPicture(fixture.native(source)));
        QCOMPARE(foldersPicture(fixture.native(target)), foldersPicture(fixture.native(source)));
        QCOMPARE(fixture.progress.only({"tree"}), barFromZeroTo(treeFolders + 1, treeFolders + 1));
    }

    // Each folder's target: the target root followed by the folder's path below the source, with one
    // backslash where they meet, whichever of the two is a drive root or ends in a backslash. The
    // paste shows start and root as given, then each pair with its backslash.
    void eachFolderLandsBelowTheRoot_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("folder into a folder")
            << "c:\\data"
            << "d:\\backup"
            << QStringList{"c:\\data -> d:\\backup", "c:\\data\\ -> d:\\backup\\",
                           "c:\\data\\foto\\ -> d:\\backup\\foto\\",
                           "c:\\data\\foto\\jan\\ -> d:\\backup\\foto\\jan\\"};
        QTest::newRow("drive root into a folder")
            << "e:\\"
            << "d:\\backup"
            << QStringList{"e:\\ -> d:\\backup", "e:\\ -> d:\\backup\\", "e:\\foto\\ -> d:\\backup\\foto\\",
                           "e:\\foto\\jan\\ -> d:\\backup\\foto\\jan\\"};
        QTest::newRow("folder into a drive root")
            << "c:\\data"
            << "d:\\"
            << QStringList{"c:\\data -> d:\\", "c:\\data\\ -> d:\\", "c:\\data\\foto\\ -> d:\\foto\\",
                           "c:\\data\\foto\\jan\\ -> d:\\foto\\jan\\"};
        QTest::newRow("target ending in a backslash")
            << "c:\\data"
            << "d:\\backup\\"
            << QStringList{"c:\\data -> d:\\backup\\", "c:\\data\\ -> d:\\backup\\",
                           "c:\\data\\foto\\ -> d:\\backup\\foto\\",
                           "c:\\data\\foto\\jan\\ -> d:\\backup\\foto\\jan\\"};
    }
    void eachFolderLandsBelowTheRoot() {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QStringList, folders);
        EngineFixture fixture;
        createFolder(fixture.native(source + QStringLiteral("\\foto\\jan").mid(source.endsWith('\\'))));
        createFolder(fixture.native(target));

        QCOMPARE(outcome(fixture.run(folderTree(fixture.engine, source, target, PasteRule::ReplaceAll))),
                 outcome(0));

        QStringList shown = fixture.progress.only({"folders"});
        shown.removeDuplicates();
        for (QString& line : shown)
            line.remove(0, QStringLiteral("folders ").size());
        QCOMPARE(shown, folders);
        QCOMPARE(foldersPicture(fixture.native(target)), (QStringList{"foto", "foto/jan"}));
    }

    // A path below the source of more than 255 characters is taken whole: cut short, it would send a
    // deep folder's files into a wrong folder.
    void deepTreeKeepsItsWholePath_data() {
        QTest::addColumn<QStringList>("files");
        const auto below = [](int levels, const QString& name) {
            QString relative;
            for (int depth = 0; depth < levels; ++depth)
                relative += name.arg(depth) + QLatin1Char('/');
            return relative;
        };
        const QString eight =
            below(8, QStringLiteral("folder_with_a_long_name_%1_abcdefghijklmnopqrstuvwxyz"));
        const QString six = below(6, QStringLiteral("level_%1_of_a_tree_whose_folder_names_are_rather_long"));
        QTest::newRow("eight long levels") << QStringList{eight + "deep.txt", "top.txt"};
        QTest::newRow("six long levels, an empty file below")
            << QStringList{six + "deep.txt", six + "x/empty", "top.txt"};
    }
    void deepTreeKeepsItsWholePath() {
        QFETCH(QStringList, files);
        EngineFixture fixture;
        QVERIFY(files[0].size() > 300);
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));

        QCOMPARE(outcome(pasteTree(fixture, QStringLiteral("d:\\dst"))),
                 outcome(static_cast<int>(files.size())));

        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))),
                 filesPicture(fixture.native(QStringLiteral("c:\\src"))));
        QCOMPARE(foldersPicture(fixture.native(QStringLiteral("d:\\dst"))),
                 foldersPicture(fixture.native(QStringLiteral("c:\\src"))));
    }

    // A link in the source that leads back up the tree is not followed: the tree is copied once, and
    // the paste ends.
    void linkLoopInTheSource() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), sourceFiles);
        QVERIFY(QFile::link(fixture.native(QStringLiteral("c:\\src")),
                            fixture.native(QStringLiteral("c:\\src\\a\\b\\c\\loop"))));
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);
        QCOMPARE(request.folders.size(), treeFolders);

        QCOMPARE(outcome(fixture.run(request)), outcome(static_cast<int>(sourceFiles.size())));

        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))),
                 filesPicture(fixture.native(QStringLiteral("c:\\src"))));
        QVERIFY(!exists(fixture, QStringLiteral("d:\\dst\\a\\b\\c\\loop")));
    }

    // A marked folder is made, but its own files are not copied; the folders below it go by their own
    // marks. Each mark is read once, in the order of the list, after its folder has been made, and
    // the folder bar counts the marked folders too.
    void markedFoldersAreMadeButNotFilled_data() {
        QTest::addColumn<QList<int>>("marked"); // 0 src, 1 a, 2 a\b, 3 a\b\c, 4 d, 5 d\e
        QTest::addColumn<QStringList>("expectedFiles");
        QTest::newRow("a folder") << QList<int>{1}
                                  << QStringList{".hidden",   "a/b/c/three.txt", "a/b/two.txt", "d/four.txt",
                                                 "d/e/empty", "empty",           "top.txt"};
        QTest::newRow("a folder and all below")
            << QList<int>{1, 2, 3} << QStringList{".hidden", "d/four.txt", "d/e/empty", "empty", "top.txt"};
        QTest::newRow("the start folder")
            << QList<int>{0}
            << QStringList{"a/b/c/three.txt", "a/b/two.txt", "a/one.txt", "d/e/empty", "d/four.txt"};
    }
    void markedFoldersAreMadeButNotFilled() {
        QFETCH(QList<int>, marked);
        QFETCH(QStringList, expectedFiles);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);
        QCOMPARE(request.folders.size(), treeFolders);
        fixture.progress.marked = QSet<int>(marked.begin(), marked.end());
        QStringList missingWhenRead;
        fixture.progress.afterCall = [&](const QString& line) {
            if (!line.startsWith(QStringLiteral("marked? ")))
                return;
            const int index = line.mid(8).toInt();
            const QString target = QStringLiteral("d:\\dst") + request.folders[index].mid(6);
            if (!exists(fixture, target))
                missingWhenRead.append(target);
        };

        QCOMPARE(outcome(fixture.run(request)), outcome(static_cast<int>(expectedFiles.size())));

        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        expectedFiles.sort();
        QCOMPARE(names(filesPicture(target)), expectedFiles);
        QCOMPARE(foldersPicture(target), foldersPicture(fixture.native(QStringLiteral("c:\\src"))));
        QCOMPARE(fixture.progress.only({"marked?"}),
                 (QStringList{"marked? 0", "marked? 1", "marked? 2", "marked? 3", "marked? 4", "marked? 5"}));
        QCOMPARE(missingWhenRead, QStringList());
        QCOMPARE(fixture.progress.only({"tree"}), barFromZeroTo(treeFolders, treeFolders));
    }

    // A mark made while the walk runs counts for a folder it has yet to reach.
    void marksDuringTheWalkCount() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        fixture.fs.afterCopy = [&](const QString&, const QString&) { fixture.progress.marked.insert(4); };

        QCOMPARE(outcome(pasteTree(fixture, QStringLiteral("d:\\dst"))),
                 outcome(static_cast<int>(sourceFiles.size()) - 1));

        QVERIFY(exists(fixture, QStringLiteral("d:\\dst\\d")));
        QVERIFY(!exists(fixture, QStringLiteral("d:\\dst\\d\\four.txt")));
        QVERIFY(exists(fixture, QStringLiteral("d:\\dst\\d\\e\\empty")));
    }

    // A failure ends the walk with its number and path. One in a folder's files ends it once that
    // folder's pass has moved the bar; a folder that cannot be made ends it at once. Either way the
    // bar stands after src\a, and no later folder is made.
    void failureEndsTheWalk_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<bool>("inCreation"); // the folder cannot be made, or the file not copied
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("error");
        QTest::addColumn<int>("filesCopied");
        QTest::addColumn<QString>("made");
        QTest::addColumn<QString>("notMade");
        QTest::newRow("refused folder creation")
            << PasteRule::ReplaceAll << true << "d:\\dst\\a\\b" << host::errors::PermissionDenied << 4
            << "d:\\dst\\a\\one.txt"
            << "d:\\dst\\d";
        QTest::newRow("failed file copy, after its folder")
            << PasteRule::OnlyWhereNeeded << false << "d:\\dst\\a\\one.txt" << host::errors::DiskFull << 3
            << "d:\\dst\\a"
            << "d:\\dst\\a\\b";
    }
    void failureEndsTheWalk() {
        QFETCH(PasteRule, rule);
        QFETCH(bool, inCreation);
        QFETCH(QString, failing);
        QFETCH(int, error);
        QFETCH(int, filesCopied);
        QFETCH(QString, made);
        QFETCH(QString, notMade);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        (inCreation ? fixture.fs.failingCreations : fixture.fs.failingCopyTargets).insert(failing, error);

        QCOMPARE(outcome(pasteTree(fixture, QStringLiteral("d:\\dst"), rule)),
                 outcome(filesCopied, error, failing));

        QCOMPARE(fixture.progress.only({"tree"}), barFromZeroTo(2, treeFolders));
        QVERIFY(exists(fixture, made));
        QVERIFY(!exists(fixture, notMade));
    }

    // Stop lets the current file finish, ends its folder, and then the walk: no later file or folder
    // follows. Pressed before the walk, the first folder still copies its first file.
    void stopEndsAfterTheCurrentFile_data() {
        QTest::addColumn<bool>("pressedBefore"); // or during the first file
        QTest::newRow("during the first file") << false;
        QTest::newRow("before the walk") << true;
    }
    void stopEndsAfterTheCurrentFile() {
        QFETCH(bool, pressedBefore);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        fixture.progress.stopPressed = pressedBefore;
        fixture.fs.afterCopy = [&](const QString&, const QString&) { fixture.progress.stopPressed = true; };

        QCOMPARE(outcome(pasteTree(fixture, QStringLiteral("d:\\dst"))), outcome(1));

        QCOMPARE(fixture.fs.copies, 1);
        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))).size(), 1);
        QVERIFY(!exists(fixture, QStringLiteral("d:\\dst\\a")));
        QCOMPARE(fixture.progress.only({"tree"}), barFromZeroTo(1, treeFolders));
    }

    // A plain file where a folder of the tree must go is not taken for the folder: the walk ends
    // with the error of that folder, and the file stays as it was.
    void fileWhereAFolderMustGo() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), sourceFiles);
        createFile(fixture.native(QStringLiteral("d:\\dst\\a")), "a file");

        const engine::CopyResult result = pasteTree(fixture, QStringLiteral("d:\\dst"));

        QVERIFY(result.errorNumber != 0);
        QVERIFY2(result.errorPath.startsWith(QStringLiteral("d:\\dst\\a")), qPrintable(result.errorPath));
        QCOMPARE(readFile(fixture.native(QStringLiteral("d:\\dst\\a"))), QByteArray("a file"));
        QVERIFY(!exists(fixture, QStringLiteral("d:\\dst\\d")));
    }

    // A new folder that shows late is waited for. One that does not show within five seconds ends the
    // walk with an error that names it; the wait is five seconds also when midnight falls in it. The
    // wait hands nothing to the window.
    void newFolderIsWaitedFor_data() {
        QTest::addColumn<double>("clockStart");
        QTest::addColumn<bool>("shows"); // after eight looks, or never
        for (const bool shows : {true, false}) {
            const char* when = shows ? "shows late" : "never shows";
            QTest::addRow("%s, midday", when) << 43200.0 << shows;
            QTest::addRow("%s, across midnight", when) << 86398.0 << shows;
        }
    }
    void newFolderIsWaitedFor() {
        QFETCH(double, clockStart);
        QFETCH(bool, shows);
        BasicEngineFixture<SlowFolderFs> fixture;
        QStringList files{QStringLiteral("a/one.txt")};
        if (!shows)
            files.append(QStringLiteral("b/two.txt"));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        fixture.clock.now = clockStart;
        if (shows)
            fixture.fs.looksBeforeShowing = 8;

        const engine::CopyResult result = fixture.run(folderTree(
            fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));

        QVERIFY(!fixture.fs.shownWhileWaiting);
        if (shows) {
            QCOMPARE(outcome(result), outcome(1));
            QCOMPARE(fixture.fs.looksWhileWaiting, 9);
            QVERIFY(exists(fixture, QStringLiteral("d:\\dst\\a\\one.txt")));
            return;
        }
        QCOMPARE(outcome(result), outcome(0, host::errors::PathNotFound, QStringLiteral("d:\\dst\\a")));
        // Two clock readings a look, a quarter second each: five seconds are about ten looks.
        QVERIFY2(fixture.fs.looksWhileWaiting >= 10 && fixture.fs.looksWhileWaiting <= 13,
                 qPrintable(QString::number(fixture.fs.looksWhileWaiting)));
        QVERIFY(!exists(fixture, QStringLiteral("d:\\dst\\b")));
    }

    // A target root beginning with two backslashes would put a folder's path together wrongly: the
    // walk ends with an error rather than make folders somewhere else.
    void targetBeginningWithTwoBackslashesEndsTheWalk() {
        BasicEngineFixture<ServerPathFs> fixture;
        createFolder(fixture.native(QStringLiteral("c:\\src\\a")));

        const engine::CopyResult result =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                   QStringLiteral("\\\\server\\share"), PasteRule::ReplaceAll));

        QCOMPARE(result.errorNumber, host::errors::PathNotFound);
        QVERIFY2(result.errorPath.startsWith(QStringLiteral("\\\\server\\share\\")),
                 qPrintable(result.errorPath));
        QCOMPARE(fixture.fs.copies, 0);
    }
};

QTEST_GUILESS_MAIN(TestFolderTree)
#include "tst_folderTree.moc"
