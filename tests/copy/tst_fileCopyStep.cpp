#include "CopyTestSupport.h"
#include "support/Fixture.h"

#include <QLabel>
#include <QTest>

using namespace testing;

class TestFileCopyStep : public QObject {
    Q_OBJECT
private slots:
    void copiesContentAndExactTimeAndCounts() {
        FormFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src\\a.txt"));
        createFile(source, "hello");
        setMtimeNs(source, 1500000000, 123456789);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));

        fixture.form->CopyFileSub(QStringLiteral("c:\\src\\a.txt"), QStringLiteral("d:\\dst\\a.txt"),
                                  QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"));

        const QString target = fixture.drives.native(QStringLiteral("d:\\dst\\a.txt"));
        QCOMPARE(readFile(target), QByteArray("hello"));
        QCOMPARE(mtimeNs(target), mtimeNs(source));
        QCOMPARE(fixture.form->FilesCopied, 1);
        QCOMPARE(fixture.form->lblFilesCopied->text(), QStringLiteral("1"));
        QCOMPARE(fixture.form->lblBronMap->text(), QStringLiteral("c:\\src\\"));
        QCOMPARE(fixture.form->lblDoelMap->text(), QStringLiteral("d:\\dst\\"));
        QCOMPARE(fixture.form->privateState().DrivePath, QStringLiteral("d:\\dst\\"));
    }

    // An empty file is a file like any other: passing it over would leave it out of the copy, or
    // leave an older non-empty target in its place, while the run still reports success.
    void emptyFileIsCopiedAndCounted_data() {
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("missing target") << false;
        QTest::newRow("older non-empty target") << true;
    }
    void emptyFileIsCopiedAndCounted() {
        QFETCH(bool, targetExists);
        FormFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src\\empty"));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst\\empty"));
        createFile(source, QByteArray());
        setMtimeNs(source, 1600000000, 5);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        if (targetExists)
            createFile(target, "old content", QDateTime::fromSecsSinceEpoch(1000000000));

        fixture.form->CopyFileSub(QStringLiteral("c:\\src\\empty"), QStringLiteral("d:\\dst\\empty"),
                                  QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"));

        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(readFile(target), QByteArray());
        QCOMPARE(mtimeNs(target), mtimeNs(source));
        QCOMPARE(fixture.form->FilesCopied, 1);
        QCOMPARE(fixture.form->lblFilesCopied->text(), QStringLiteral("1"));
    }

    // A large file is copied in slices with the window's events handled between them, and nothing
    // carries the target's name before the whole file does.
    void largeFileKeepsTheWindowAlive() {
        FormFixture fixture;
        fixture.drives.real.copySeams().sliceBytes = qint64{64} * 1024;
        const QByteArray content(10 * 64 * 1024 + 5, 'L');
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\big.bin")), content);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst\\big.bin"));
        int pumpsDuringTheFile = 0;
        bool targetSeenEarly = false;
        fixture.toolkit.onPump = [&] {
            if (fixture.form->FilesCopied == 0) {
                ++pumpsDuringTheFile;
                targetSeenEarly = targetSeenEarly || QFileInfo::exists(target);
            }
        };

        fixture.form->CopyFileSub(QStringLiteral("c:\\src\\big.bin"), QStringLiteral("d:\\dst\\big.bin"),
                                  QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"));

        QCOMPARE(pumpsDuringTheFile, 10);
        QVERIFY(!targetSeenEarly);
        QCOMPARE(readFile(target), content);
        QCOMPARE(fixture.form->FilesCopied, 1);
    }

    void replacingCounts() {
        FormFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\a")), "new");
        createFile(fixture.drives.native(QStringLiteral("d:\\a")), "old old");
        fixture.form->FilesCopied = 41;
        fixture.form->CopyFileSub(QStringLiteral("c:\\src\\a"), QStringLiteral("d:\\a"),
                                  QStringLiteral("c:\\src\\"), QStringLiteral("d:\\"));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\a"))), QByteArray("new"));
        QCOMPARE(fixture.form->lblFilesCopied->text(), QStringLiteral("42"));
    }

    void failedCopyChangesNothing() {
        FormFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\a")), "new");
        fixture.drives.fs.failingCopyTargets.insert(QStringLiteral("d:\\a"), host::errors::DiskFull);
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
        FormFixture fixture;
        fixture.drives.fs.fixedSpace = host::DriveSpace{totalBytes, availableBytes};
        const int pumpsBefore = fixture.toolkit.pumps;
        fixture.form->ShowCopyInfoSub(QStringLiteral("c:\\src"), QStringLiteral("d:\\"));
        QCOMPARE(fixture.form->lblBytesMax->text(), maximum);
        QCOMPARE(fixture.form->lblBytesUsed->text(), used);
        QCOMPARE(fixture.form->lblBytesFree->text(), free);
        QCOMPARE(fixture.form->lblBronMap->text(), QStringLiteral("c:\\src"));
        QCOMPARE(fixture.form->lblDoelMap->text(), QStringLiteral("d:\\"));
        QCOMPARE(fixture.toolkit.pumps, pumpsBefore + 1);
    }

    void failedDriveQueryKeepsEarlierFigures() {
        FormFixture fixture;
        fixture.drives.fs.fixedSpace = host::DriveSpace{10240, 3072};
        fixture.form->ShowCopyInfoSub(QStringLiteral("c:\\src\\"), QStringLiteral("d:\\"));
        fixture.drives.fs.failingSpaceDrives.insert(QLatin1Char('e'));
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
