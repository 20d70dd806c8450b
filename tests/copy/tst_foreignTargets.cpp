// A paste onto a target that keeps less than Linux does (a FAT or exFAT stick, a Windows share), through
// the real window: the target's file system is said to fold names, refuse Windows' characters, keep
// times to two seconds or not at all. What it cannot hold ends the run with an error that names it,
// before any file of the folder is written; nothing is merged or renamed in silence.

#include "support/PasteRuns.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

using namespace testing;

namespace {

// Every run here copies from c:\src to d:\dst.
void request(WindowFixture& fixture, int command, const QStringList& checked) {
    createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
    requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"), checked);
}

QStringList filesIn(WindowFixture& fixture, const QString& folder) {
    return QDir(fixture.drives.native(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// The columns of the six paste routines, one row each.
void addRoutineColumnsAndRows() {
    QTest::addColumn<int>("command");
    QTest::addColumn<int>("plakMode");
    addRoutineRows();
}

host::TargetFolderTraits foldingTarget() {
    host::TargetFolderTraits traits;
    traits.foldsNames = true;
    return traits;
}

host::TargetFolderTraits windowsTarget() {
    host::TargetFolderTraits traits;
    traits.foldsNames = true;
    traits.windowsNames = true;
    return traits;
}

} // namespace

class TestForeignTargets : public QObject {
    Q_OBJECT
private slots:
    // FAQ.html and faq.html would become one file: the run ends naming both, and no file of the
    // folder is copied, not even one listed before them.
    void namesTheTargetFoldsEndTheRun_data() { addRoutineColumnsAndRows(); }
    void namesTheTargetFoldsEndTheRun() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"FAQ.html", "a.txt", "faq.html"});
        request(fixture, command, {"FAQ.html", "a.txt", "faq.html"});
        fixture.fs.claimedTraits = foldingTarget();

        QCOMPARE(lines(statusAfterPaste(fixture, plakMode)),
                 failureLines(host::errors::NamesFoldTogether,
                              QStringLiteral("d:\\dst\\FAQ.html en d:\\dst\\faq.html")));
        QCOMPARE(fixture.fs.copies, 0);
    }

    // Folders Foto and foto of a tree would become one folder: the run ends before a folder below the
    // target is made.
    void folderNamesTheTargetFoldsEndTheRun_data() {
        QTest::addColumn<int>("plakMode");
        QTest::newRow("replacing") << 1;
        QTest::newRow("only where needed") << 2;
    }
    void folderNamesTheTargetFoldsEndTheRun() {
        QFETCH(int, plakMode);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"Foto/a.jpg", "foto/b.jpg", "c.txt"});
        request(fixture, 2, {});
        fixture.fs.claimedTraits = foldingTarget();

        QCOMPARE(
            lines(statusAfterPaste(fixture, plakMode)),
            failureLines(host::errors::NamesFoldTogether, QStringLiteral("d:\\dst\\Foto en d:\\dst\\foto")));
        QVERIFY(foldersPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).isEmpty());
    }

    // A name with a character FAT and exFAT refuse, or ending in a dot or a space, ends the run with
    // an error that names it; the file system would otherwise say "not found" or drop the dot.
    void namesTheTargetCannotHoldEndTheRun_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<QString>("name");
        for (const char* name : {"plan:2024.txt", "wat?.txt", "notes.", "trailing "}) {
            for (int command : {1, 2, 3})
                for (int plakMode : {1, 2})
                    QTest::addRow("%s, command %d, paste %d", name, command, plakMode)
                        << command << plakMode << QString::fromUtf8(name);
        }
    }
    void namesTheTargetCannotHoldEndTheRun() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        QFETCH(QString, name);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt", name});
        request(fixture, command, {"a.txt", name});
        fixture.fs.claimedTraits = windowsTarget();

        QCOMPARE(lines(statusAfterPaste(fixture, plakMode)),
                 failureLines(host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\") + name));
        QCOMPARE(fixture.fs.copies, 0);
    }

    // A folder of the tree whose name the target cannot hold: no folder below the target is made.
    void folderNameTheTargetCannotHoldEndsTheRun() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"ok/a.txt", "ok/deel 2./b.txt"});
        request(fixture, 2, {});
        fixture.fs.claimedTraits = windowsTarget();

        QCOMPARE(lines(statusAfterPaste(fixture, 1)),
                 failureLines(host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\ok\\deel 2.")));
        QVERIFY(foldersPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).isEmpty());
    }

    // A target that keeps no time would be copied again by every later "only where needed": that is
    // said at once, in both paste modes, before a file is written.
    void targetWithoutTimesEndsTheRun_data() { addRoutineColumnsAndRows(); }
    void targetWithoutTimesEndsTheRun() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt"});
        request(fixture, command, {"a.txt"});
        host::TargetFolderTraits timeless;
        timeless.keepsTimes = false;
        fixture.fs.claimedTraits = timeless;

        QCOMPARE(lines(statusAfterPaste(fixture, plakMode)),
                 failureLines(host::errors::TimeNotKept, QStringLiteral("d:\\dst\\")));
        QCOMPARE(fixture.fs.copies, 0);
    }

    // Where one of the two file systems keeps times to two seconds, times in the same two seconds are
    // equal: a copy on FAT of a file from an odd second is current, one from the tick before is not.
    void timesCompareWithinTheCoarserTick_data() {
        QTest::addColumn<int>("tick");
        QTest::addColumn<qint64>("targetSeconds");
        QTest::addColumn<bool>("copied");
        QTest::newRow("seconds, same second") << 1 << qint64(1600000001) << false;
        QTest::newRow("seconds, the second before") << 1 << qint64(1600000000) << true;
        QTest::newRow("two seconds, same tick") << 2 << qint64(1600000000) << false;
        QTest::newRow("two seconds, the tick before") << 2 << qint64(1599999999) << true;
        QTest::newRow("two seconds, the tick after") << 2 << qint64(1600000002) << true;
    }
    void timesCompareWithinTheCoarserTick() {
        QFETCH(int, tick);
        QFETCH(qint64, targetSeconds);
        QFETCH(bool, copied);
        WindowFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src\\a.txt"));
        createFile(source, "source");
        setMtimeNs(source, 1600000001, 500000000);
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst\\a.txt"));
        createFile(target, "target");
        setMtimeNs(target, targetSeconds, 0);
        request(fixture, 1, {});
        host::TargetFolderTraits traits;
        traits.timeTick = tick;
        fixture.fs.claimedTraits = traits;

        QCOMPARE(statusAfterPaste(fixture, 2), copySucceeded);
        QCOMPARE(fixture.fs.copies, copied ? 1 : 0);
        QCOMPARE(readFile(target), copied ? QByteArray("source") : QByteArray("target"));
    }

    // Names that only look alike to Linux are fine on a target that neither folds nor refuses them.
    void aTargetOfLinuxTakesEveryName() {
        WindowFixture fixture;
        const QStringList names{"FAQ.html", "faq.html", "plan:2024.txt", "notes."};
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), names);
        request(fixture, 1, {});
        QCOMPARE(statusAfterPaste(fixture, 1), copySucceeded);
        QCOMPARE(filesIn(fixture, QStringLiteral("d:\\dst")), filesIn(fixture, QStringLiteral("c:\\src")));
    }
};

QTEST_MAIN(TestForeignTargets)
#include "tst_foreignTargets.moc"
