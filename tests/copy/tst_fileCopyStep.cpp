// The window's file copy step and panel refresh: the count, the folders and the target drive's figures
// as the panel shows them, and the window alive while a file is copied beside it. What the step does with the
// file: tests/engine/tst_fileStep.cpp.

#include "host/HostError.h"
#include "support/CoarseClock.h"
#include "support/Gate.h"
#include "support/PasteRuns.h"
#include "support/TreeFiles.h"
#include "support/WindowFixture.h"
#include "support/WindowTestAccess.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

#include <atomic>

using namespace testing;

class TestFileCopyStep : public QObject {
    Q_OBJECT
private slots:
    // A file is copied with its content and exact time, over an older target too, and counted; the
    // panel shows the count and both folders.
    void copiesContentAndExactTimeAndCounts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("seconds"); // with the nanoseconds, the source's time; 0: as made
        QTest::addColumn<int>("nanoseconds");
        QTest::addColumn<QString>("targetFolder");
        QTest::addColumn<QByteArray>("oldTarget"); // what the target held before; empty: no target
        QTest::addColumn<int>("copiedBefore");
        QTest::newRow("a file") << "a.txt" << QByteArray("hello") << qint64(1500000000) << 123456789
                                << "d:\\dst\\" << QByteArray() << 0;
        QTest::newRow("replacing, counted on")
            << "a" << QByteArray("new") << qint64(0) << 0 << "d:\\" << QByteArray("old old") << 41;
    }
    void copiesContentAndExactTimeAndCounts() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(qint64, seconds);
        QFETCH(int, nanoseconds);
        QFETCH(QString, targetFolder);
        QFETCH(QByteArray, oldTarget);
        QFETCH(int, copiedBefore);
        WindowFixture fixture;
        const QString sourceFile = QStringLiteral("c:\\src\\") + name;
        const QString targetFile = targetFolder + name;
        const QString source = fixture.drives.native(sourceFile);
        const QString target = fixture.drives.native(targetFile);
        createFile(source, content);
        if (seconds != 0)
            setMtimeNs(source, seconds, nanoseconds);
        createFolder(fixture.drives.native(targetFolder));
        if (!oldTarget.isEmpty())
            createFile(target, oldTarget);
        fixture.form->FilesCopied = copiedBefore;

        fixture.form->CopyFileSub(sourceFile, targetFile, QStringLiteral("c:\\src\\"), targetFolder);

        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(readFile(target), content);
        QCOMPARE(mtimeNs(target), mtimeNs(source));
        QCOMPARE(fixture.form->FilesCopied, copiedBefore + 1);
        QCOMPARE(fixture.form->lblFilesCopied->text(), QString::number(copiedBefore + 1));
        QCOMPARE(fixture.form->lblBronMap->text(), QStringLiteral("c:\\src\\"));
        QCOMPARE(fixture.form->lblDoelMap->text(), targetFolder);
        QCOMPARE(fixture.form->privateState().DrivePath, targetFolder);
    }

    // A large file is copied beside the window, which goes on handling its events while the slices
    // go; nothing carries the target's name before the whole file does.
    void largeFileKeepsTheWindowAlive() {
        WindowFixture fixture;
        host::CopySeams& seams = fixture.drives.real.copySeams();
        seams.sliceBytes = qint64{64} * 1024;
        seams.tryClone = false;
        const QByteArray content(10 * 64 * 1024 + 5, 'L');
        // Written long ago, so that the copy has no running time tick to wait out.
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\big.bin")), content,
                   QDateTime::fromSecsSinceEpoch(1600000000));
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst\\big.bin"));
        // Held in the middle of the file until the window has turned its event loop.
        Gate gate;
        std::atomic<bool> targetSeenEarly = false;
        seams.afterSlice = [&](qint64 moved) {
            targetSeenEarly = targetSeenEarly || QFileInfo::exists(target);
            if (moved == qint64{5} * 64 * 1024)
                gate.pass();
        };
        int pumpsInsideTheFile = 0;
        fixture.toolkit.onPump = [&] {
            if (gate.reached()) {
                ++pumpsInsideTheFile;
                gate.open();
            }
        };

        fixture.form->CopyFileSub(QStringLiteral("c:\\src\\big.bin"), QStringLiteral("d:\\dst\\big.bin"),
                                  QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"));

        QVERIFY(pumpsInsideTheFile > 0);
        QVERIFY(!targetSeenEarly);
        QCOMPARE(readFile(target), content);
        QCOMPARE(fixture.form->FilesCopied, 1);
        QCOMPARE(fixture.form->lblFilesCopied->text(), QStringLiteral("1"));
    }

    // A file written a moment ago is copied once its time tick is over; the window goes on meanwhile.
    void waitForTheTickKeepsTheWindowAlive() {
        WindowFixture fixture;
        // Written at the start of a second, so that its tick still runs when the copy begins.
        testing::waitForFreshSecond();
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\new.txt")), "just written");
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        const int pumpsBefore = fixture.toolkit.pumps;
        fixture.form->CopyFileSub(QStringLiteral("c:\\src\\new.txt"), QStringLiteral("d:\\dst\\new.txt"),
                                  QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"));
        QVERIFY(fixture.toolkit.pumps > pumpsBefore);
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\dst\\new.txt"))),
                 QByteArray("just written"));
    }

    void failedCopyChangesNothing() {
        WindowFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\a")), "new");
        fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\a"), host::errors::DiskFull);
        fixture.form->lblFilesCopied->setText(QStringLiteral("7"));
        fixture.form->FilesCopied = 7;
        try {
            fixture.form->CopyFileSub(QStringLiteral("c:\\src\\a"), QStringLiteral("d:\\a"),
                                      QStringLiteral("c:\\src\\"), QStringLiteral("d:\\"));
            QFAIL("the failure did not reach the caller");
        } catch (const host::HostError& error) {
            QCOMPARE(error.number(), host::errors::DiskFull);
        }
        QCOMPARE(fixture.form->FilesCopied, 7);
        QCOMPARE(fixture.form->lblFilesCopied->text(), QStringLiteral("7"));
        QVERIFY(fixture.form->lblDoelMap->text().isEmpty());
    }

    // The panel's figures: whole kilobytes, an exact half rounded away from zero, used = the
    // difference of the two rounded figures, plain digits followed by " Kb", no 32-bit limit.
    void driveFigures_data() {
        QTest::addColumn<qint64>("totalBytes");
        QTest::addColumn<qint64>("availableBytes");
        QTest::addColumn<QString>("maximum");
        QTest::addColumn<QString>("used");
        QTest::addColumn<QString>("free");
        QTest::newRow("10 and 3") << qint64(10240) << qint64(3072) << "10 Kb"
                                  << "7 Kb"
                                  << "3 Kb";
        QTest::newRow("full drive") << qint64(10240) << qint64(0) << "10 Kb"
                                    << "10 Kb"
                                    << "0 Kb";
        QTest::newRow("half rounds up") << qint64(1536) << qint64(512) << "2 Kb"
                                        << "1 Kb"
                                        << "1 Kb";
        QTest::newRow("just under half rounds down") << qint64(1535) << qint64(511) << "1 Kb"
                                                     << "1 Kb"
                                                     << "0 Kb";
        QTest::newRow("used from rounded figures") << qint64(2600) << qint64(1500) << "3 Kb"
                                                   << "2 Kb"
                                                   << "1 Kb";
        QTest::newRow("3 TiB, no group separators")
            << qint64(3) * 1024 * 1024 * 1024 * 1024 << qint64(5) * 1024 * 1024 * 1024 << "3221225472 Kb"
            << "3215982592 Kb"
            << "5242880 Kb";
    }
    void driveFigures() {
        QFETCH(qint64, totalBytes);
        QFETCH(qint64, availableBytes);
        QFETCH(QString, maximum);
        QFETCH(QString, used);
        QFETCH(QString, free);
        WindowFixture fixture;
        fixture.fs.fixedSpace = host::DriveSpace{totalBytes, availableBytes};
        const int pumpsBefore = fixture.toolkit.pumps;
        fixture.form->ShowCopyInfoSub(QStringLiteral("c:\\src"), QStringLiteral("d:\\"));
        QCOMPARE(fixture.form->lblBytesMax->text(), maximum);
        QCOMPARE(fixture.form->lblBytesUsed->text(), used);
        QCOMPARE(fixture.form->lblBytesFree->text(), free);
        QCOMPARE(fixture.form->lblBronMap->text(), QStringLiteral("c:\\src"));
        QCOMPARE(fixture.form->lblDoelMap->text(), QStringLiteral("d:\\"));
        QCOMPARE(fixture.toolkit.pumps, pumpsBefore + 1);
    }

    // A target drive that reports no size (fusefat) shows "?" in all three figures, as the panes show
    // a drive that cannot be measured, and the paste goes on: it is no error.
    void targetWithoutSizeShowsQuestionMarks() {
        WindowFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\a.txt")), "a");
        fixture.fs.fixedSpace = host::DriveSpace{0, 0, false};
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\"));
        PasteDriver driver(fixture);
        QStringList figures;
        driver.whenFinished = [&] {
            figures = {fixture.form->lblBytesMax->text(), fixture.form->lblBytesUsed->text(),
                       fixture.form->lblBytesFree->text()};
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);
        QCOMPARE(figures, (QStringList{"? Kb", "? Kb", "? Kb"}));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\a.txt"))), QByteArray("a"));
        // After End the panes say the same of the drive.
        QCOMPARE(fixture.form->lblDiskSpaceTotalDown->text(), QStringLiteral("Max ? Kb"));
        QCOMPARE(fixture.form->lblDiskSpaceFreeUp->text(), QStringLiteral("Free ? Kb"));
    }

    void failedDriveQueryKeepsEarlierFigures() {
        WindowFixture fixture;
        fixture.fs.fixedSpace = host::DriveSpace{10240, 3072};
        fixture.form->ShowCopyInfoSub(QStringLiteral("c:\\src\\"), QStringLiteral("d:\\"));
        fixture.fs.failingSpaceDrives.insert(QLatin1Char('e'));
        QVERIFY_THROWS_EXCEPTION(host::HostError, fixture.form->ShowCopyInfoSub(QStringLiteral("c:\\x\\"),
                                                                                QStringLiteral("e:\\y\\")));
        QCOMPARE(fixture.form->lblBronMap->text(), QStringLiteral("c:\\x\\"));
        QCOMPARE(fixture.form->lblDoelMap->text(), QStringLiteral("e:\\y\\"));
        QCOMPARE(fixture.form->lblBytesMax->text(), QStringLiteral("10 Kb"));
        QCOMPARE(fixture.form->lblBytesFree->text(), QStringLiteral("3 Kb"));
    }
};

QTEST_MAIN(TestFileCopyStep)
#include "tst_fileCopyStep.moc"
