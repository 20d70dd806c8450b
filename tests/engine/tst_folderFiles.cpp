// The paste of a folder's own files, by the engine alone: which files go, what is shown and in which
// order, where Stop lands, and what an error leaves.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/SmallFileSystem.h"
#include "support/TreeFiles.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <cerrno>
#include <new>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>

using namespace testing;
using engine::PasteRule;

namespace {

// How the copy of a file is kept from its target.
enum class Blocked { ReadOnly, DiskFull, AtItsNaming };

} // namespace

Q_DECLARE_METATYPE(Blocked)

class TestFolderFiles : public QObject {
    Q_OBJECT
private slots:
    // Every file of the folder, hidden and empty ones too, with its content and exact time; never a
    // subfolder. A drive root already ends in a backslash and is taken as it is.
    void copiesEveryFileOfTheFolder_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("shown");
        const QString folders = QStringLiteral("folders c:\\src\\ -> d:\\dst\\");
        QTest::newRow("replacing") << PasteRule::ReplaceAll << "c:\\src"
                                   << "d:\\dst" << folders;
        QTest::newRow("only where needed") << PasteRule::OnlyWhereNeeded << "c:\\src"
                                           << "d:\\dst" << folders;
        QTest::newRow("drive roots, only where needed") << PasteRule::OnlyWhereNeeded << "e:\\"
                                                        << "d:\\"
                                                        << "folders e:\\ -> d:\\";
        QTest::newRow("drive roots, replacing") << PasteRule::ReplaceAll << "e:\\"
                                                << "d:\\"
                                                << "folders e:\\ -> d:\\";
    }
    void copiesEveryFileOfTheFolder() {
        QFETCH(PasteRule, rule);
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(QString, shown);
        EngineFixture fixture;
        const QStringList own{".hidden", "a.txt", "b.txt", "empty"};
        makeFiles(fixture.native(source), own + QStringList{"sub/c.txt", "sub/empty"});
        createFolder(fixture.native(target));

        const engine::CopyResult result = fixture.run(folderFiles(source, target, rule));

        QCOMPARE(outcome(result), outcome(4));
        QCOMPARE(filesPicture(fixture.native(target)), only(filesPicture(fixture.native(source)), own));
        QCOMPARE(fixture.progress.only({"folders"}).value(0), shown);
    }

    // Each file copied is counted as it takes its name and moves the file bar; a file current in the
    // target only moves the bar. The folders are shown before the first file, and the count runs on
    // from the files copied before.
    void eachFileCountedAsItIsCopied_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("filesCopied");
        QTest::newRow("replacing") << PasteRule::ReplaceAll
                                   << QStringList{"count 5",   "count 6", "files 1/3", "count 7",
                                                  "files 2/3", "count 8", "files 3/3"}
                                   << 8;
        // 2.txt is current in the target.
        QTest::newRow("only where needed")
            << PasteRule::OnlyWhereNeeded
            << QStringList{"count 5", "count 6", "files 1/3", "files 2/3", "count 7", "files 3/3"} << 7;
    }
    void eachFileCountedAsItIsCopied() {
        QFETCH(PasteRule, rule);
        QFETCH(QStringList, shown);
        QFETCH(int, filesCopied);
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"1.txt", "2.txt", "3.txt"});
        const QString current = fixture.native(QStringLiteral("d:\\dst\\2.txt"));
        createFile(current, readFile(fixture.native(QStringLiteral("c:\\src\\2.txt"))));
        setMtimeNs(current, fixture.fs.fileTime(QStringLiteral("c:\\src\\2.txt")), 0);
        engine::CopyRequest request = folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule);
        request.filesCopiedBefore = 5;

        const engine::CopyResult result = fixture.run(request);

        const QStringList calls = shownBeforeTheFlush(fixture.progress);
        QStringList counted;
        for (const QString& call : calls)
            if (call.startsWith(QLatin1String("count ")) || call.startsWith(QLatin1String("files ")))
                counted.append(call);
        QCOMPARE(counted, shown);
        const qsizetype folders = calls.indexOf(QStringLiteral("folders c:\\src\\ -> d:\\dst\\"));
        QVERIFY(folders >= 0 && folders < calls.indexOf(QStringLiteral("count 6")));
        QCOMPARE(outcome(result), outcome(filesCopied));
        QCOMPARE(copiedNames(fixture), (QStringList{"1.txt", "2.txt", "3.txt"}));
    }

    // An empty folder copies nothing, yet shows its folders and the count; the file bar is not moved.
    void emptySourceFolder_data() { addRuleRows(); }
    void emptySourceFolder() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        createFolder(fixture.native(QStringLiteral("c:\\empty")));
        engine::CopyRequest request = folderFiles(QStringLiteral("c:\\empty"), QStringLiteral("d:\\"), rule);
        request.filesCopiedBefore = 3;

        QCOMPARE(outcome(fixture.run(request)), outcome(3));
        QStringList shown = shownBeforeTheFlush(fixture.progress);
        shown.sort();
        QCOMPARE(shown, (QStringList{"count 3", "folders c:\\empty\\ -> d:\\"}));
        QVERIFY(copiedNames(fixture).isEmpty());
    }

    // Drive figures that cannot be had when the folders are first shown end the paste before its
    // first file; only where needed, the count has been shown by then.
    void figuresFailingAtTheStart_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QStringList>("calls");
        const QString folders = QStringLiteral("folders c:\\src\\ -> d:\\dst\\");
        QTest::newRow("replacing") << PasteRule::ReplaceAll << QStringList{folders};
        QTest::newRow("only where needed") << PasteRule::OnlyWhereNeeded << QStringList{"count 5", folders};
    }
    void figuresFailingAtTheStart() {
        QFETCH(PasteRule, rule);
        QFETCH(QStringList, calls);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.progress.afterCall = [](const QString& line) {
            if (line.startsWith(QStringLiteral("folders")))
                throw host::HostError(host::errors::DriveNotReady, QStringLiteral("d:\\dst\\"));
        };
        engine::CopyRequest request = folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule);
        request.filesCopiedBefore = 5;

        const engine::CopyResult result = fixture.run(request);

        QCOMPARE(outcome(result), outcome(5, host::errors::DriveNotReady, QStringLiteral("d:\\dst\\")));
        QCOMPARE(shownBeforeTheFlush(fixture.progress), calls);
        QVERIFY(copiedNames(fixture).isEmpty());
    }

    // Figures that fail after a file has been copied leave that file copied and counted.
    void figuresFailingAfterAFile() {
        EngineFixture fixture;
        prepareFourFiles(fixture);
        bool counted = false;
        fixture.progress.afterCall = [&counted](const QString& line) {
            counted = counted || line == QStringLiteral("count 1");
            if (counted && line.startsWith(QStringLiteral("folders")))
                throw host::HostError(host::errors::DriveNotReady, QStringLiteral("d:\\dst\\"));
        };

        const engine::CopyResult result = fixture.run(
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));

        QCOMPARE(outcome(result), outcome(1, host::errors::DriveNotReady, QStringLiteral("d:\\dst\\")));
        QCOMPARE(copiedNames(fixture), QStringList{"1.txt"});
    }

    // Stop lets the file being copied finish and is looked at once its pass is done: pressed before
    // the first pass, the first file is still copied. The bar stands at the last pass done.
    void stopLandsAfterTheCurrentFile_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("pressedWhile"); // empty: before the first pass
        QTest::addColumn<QStringList>("copied");
        for (const auto& [rule, name] : pasteRules) {
            QTest::addRow("%s, before the first pass", name) << rule << "" << QStringList{"1.txt"};
            QTest::addRow("%s, during the second file", name)
                << rule << "d:\\dst\\2.txt" << QStringList{"1.txt", "2.txt"};
        }
    }
    void stopLandsAfterTheCurrentFile() {
        QFETCH(PasteRule, rule);
        QFETCH(QString, pressedWhile);
        QFETCH(QStringList, copied);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.progress.stopPressed = pressedWhile.isEmpty();
        fixture.fs.afterCopy = [&](const QString&, const QString& target) {
            if (target == pressedWhile)
                fixture.progress.stopPressed = true;
        };

        const engine::CopyResult result =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        QCOMPARE(outcome(result), outcome(static_cast<int>(copied.size())));
        QCOMPARE(copiedNames(fixture), copied);
        QStringList bar;
        for (qsizetype k = 1; k <= copied.size(); ++k)
            bar.append(QStringLiteral("files %1/4").arg(k));
        QCOMPARE(fixture.progress.only({"files"}), bar);
        QCOMPARE(fixture.progress.times(QStringLiteral("stop?")), copied.size());
    }

    // A file deleted from the source after the folder was listed ends the paste with its error and its
    // path; the files before it stay copied, and the bar stands at the last pass done.
    void vanishedSourceFile_data() { addRuleRows(); }
    void vanishedSourceFile() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.fs.afterCopy = [&](const QString&, const QString&) {
            QFile::remove(fixture.native(QStringLiteral("c:\\src\\3.txt")));
        };

        const engine::CopyResult result =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        QCOMPARE(outcome(result), outcome(2, host::errors::FileNotFound, QStringLiteral("c:\\src\\3.txt")));
        QCOMPARE(copiedNames(fixture), (QStringList{"1.txt", "2.txt"}));
        QCOMPARE(fixture.progress.only({"files"}).last(), QStringLiteral("files 2/4"));
    }

    // A target file that cannot be written ends the paste with the error and the file it concerns:
    // read-only (refused by the copy itself, also for root), a disk that fills up while it is written
    // (a small file system of its own, mounted as root can), or a copy refused as it is about to take
    // its name. The files before it stay copied; the target keeps its old content, and no draft is
    // left (drafts are written under visible names, so one left would show).
    void failureNamesItsFile_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<Blocked>("blocked");
        QTest::addColumn<int>("number");
        for (const auto& [rule, name] : pasteRules) {
            QTest::addRow("read-only target file, %s", name)
                << rule << Blocked::ReadOnly << host::errors::PermissionDenied;
            QTest::addRow("disk full, %s", name) << rule << Blocked::DiskFull << host::errors::DiskFull;
            QTest::addRow("refused at its naming, %s", name)
                << rule << Blocked::AtItsNaming << host::errors::DriveNotReady;
        }
    }
    void failureNamesItsFile() {
        QFETCH(PasteRule, rule);
        QFETCH(Blocked, blocked);
        QFETCH(int, number);
        EngineFixture fixture;
        fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
        std::optional<SmallFileSystem> full;
        if (blocked == Blocked::DiskFull) {
            full.emplace(fixture.native(QStringLiteral("d:\\dst")), "64k");
            if (!full->mounted())
                QSKIP(qPrintable(full->whyNot()));
        }
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, {"a.txt", "c.txt"});
        // Larger than the whole small disk.
        createFile(source + QStringLiteral("/b.txt"), QByteArray(qsizetype{256} * 1024, 'b'),
                   QDateTime::fromSecsSinceEpoch(1500000000));
        const QString blockedFile = fixture.native(QStringLiteral("d:\\dst\\b.txt"));
        createFile(blockedFile, "old b", QDateTime::fromSecsSinceEpoch(1000000000));
        if (blocked == Blocked::ReadOnly)
            QVERIFY(::chmod(QFile::encodeName(blockedFile).constData(), 0444) == 0);
        if (blocked == Blocked::AtItsNaming)
            fixture.fs.failingNamings.insert(QStringLiteral("d:\\dst\\b.txt"), number);

        const engine::CopyResult result =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        QCOMPARE(outcome(result), outcome(1, number, QStringLiteral("d:\\dst\\b.txt")));
        QCOMPARE(readFile(blockedFile), QByteArray("old b"));
        QCOMPARE(leftovers(fixture.native(QStringLiteral("d:\\dst"))), QStringList());
        QCOMPARE(copiedNames(fixture), (QStringList{"a.txt", "b.txt"}));
    }

    // A source folder that cannot be read ends the paste before anything is shown.
    void unreadableSourceFolder() {
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.fs.unlistableFolders.insert(QStringLiteral("c:\\src"), host::errors::PermissionDenied);

        const engine::CopyResult result = fixture.run(
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));

        QCOMPARE(outcome(result), outcome(0, host::errors::PermissionDenied, QStringLiteral("c:\\src")));
        QCOMPARE(shownBeforeTheFlush(fixture.progress), QStringList());
    }

    // A failure of the file system, or a lack of memory, ends the paste with its number. A fault of the
    // program gets no number, which would send the user looking for a bad drive: it reaches the caller.
    void onlyFileSystemFailuresBecomeErrorNumbers_data() {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("path");
        QTest::newRow("disk full") << "disk full" << host::errors::DiskFull << "d:\\dst\\1.txt";
        QTest::newRow("out of memory") << "out of memory" << host::errorNumberForErrno(ENOMEM) << "";
        QTest::newRow("fault of the program") << "fault of the program" << 0 << "";
    }
    void onlyFileSystemFailuresBecomeErrorNumbers() {
        QFETCH(QString, failure);
        QFETCH(int, number);
        QFETCH(QString, path);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.fs.afterCopy = [failure](const QString&, const QString& target) {
            if (failure == QStringLiteral("fault of the program"))
                throw std::logic_error("a fault of the program");
            if (failure == QStringLiteral("out of memory"))
                throw std::bad_alloc();
            throw host::HostError(host::errors::DiskFull, target);
        };
        const engine::CopyRequest request =
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);

        if (number == 0) {
            QVERIFY_THROWS_EXCEPTION(std::logic_error, fixture.run(request));
        } else {
            const engine::CopyResult result = fixture.run(request);
            QCOMPARE(result.errorNumber, number);
            QCOMPARE(result.errorPath, path);
        }
        QCOMPARE(copiedNames(fixture), QStringList{QStringLiteral("1.txt")});
    }
};

QTEST_GUILESS_MAIN(TestFolderFiles)
#include "tst_folderFiles.moc"
