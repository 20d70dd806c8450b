// The step every copied file goes through, by the engine alone: copied with its content and exact
// time, counted, shown with its folders; a large file named only whole, a fresh one copied once its
// time tick is over.

#include "host/HostError.h"
#include "support/CoarseClock.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTest>

using namespace testing;

namespace {

// What the step shows after a file: the count, the window's turn, the folders, the window's turn.
QStringList shownAfterAFile(int count, const QString& sourceFolder, const QString& targetFolder) {
    return {QStringLiteral("count %1").arg(count), QStringLiteral("between"),
            QStringLiteral("folders ") + sourceFolder + QStringLiteral(" -> ") + targetFolder,
            QStringLiteral("between")};
}

} // namespace

class TestFileStep : public QObject {
    Q_OBJECT
private slots:
    // A file is copied with its content and exact time, over an older target too, and counted. An
    // empty file is a file like any other: passing it over would leave it out of the copy, or leave an
    // older non-empty target in its place, while the paste still reports success.
    void copiesContentAndExactTimeAndCounts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("seconds"); // with the nanoseconds, the source's time
        QTest::addColumn<int>("nanoseconds");
        QTest::addColumn<QString>("targetFolder");
        QTest::addColumn<QByteArray>("oldTarget"); // what the target held before; empty: no target
        QTest::addColumn<int>("copiedBefore");
        QTest::newRow("a file") << "a.txt" << QByteArray("hello") << qint64(1500000000) << 123456789
                                << "d:\\dst\\" << QByteArray() << 0;
        QTest::newRow("empty file, missing target")
            << "empty" << QByteArray() << qint64(1600000000) << 5 << "d:\\dst\\" << QByteArray() << 0;
        QTest::newRow("empty file, older non-empty target")
            << "empty" << QByteArray() << qint64(1600000000) << 5 << "d:\\dst\\" << QByteArray("old content")
            << 0;
        QTest::newRow("replacing, counted on")
            << "a" << QByteArray("new") << qint64(1400000000) << 0 << "d:\\" << QByteArray("old old") << 41;
    }
    void copiesContentAndExactTimeAndCounts() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(qint64, seconds);
        QFETCH(int, nanoseconds);
        QFETCH(QString, targetFolder);
        QFETCH(QByteArray, oldTarget);
        QFETCH(int, copiedBefore);
        EngineFixture fixture;
        const QString source = fixture.native(QStringLiteral("c:\\src\\") + name);
        const QString target = fixture.native(targetFolder + name);
        createFile(source, content);
        setMtimeNs(source, seconds, nanoseconds);
        createFolder(fixture.native(targetFolder));
        if (!oldTarget.isEmpty())
            createFile(target, oldTarget, QDateTime::fromSecsSinceEpoch(1000000000));
        qint32 filesCopied = copiedBefore;

        fixture.engine.copyFileStep(QStringLiteral("c:\\src\\") + name, targetFolder + name,
                                    QStringLiteral("c:\\src\\"), targetFolder, filesCopied, fixture.progress);

        QVERIFY(QFileInfo::exists(target));
        QCOMPARE(readFile(target), content);
        QCOMPARE(mtimeNs(target), mtimeNs(source));
        QCOMPARE(filesCopied, copiedBefore + 1);
        QCOMPARE(fixture.progress.calls,
                 shownAfterAFile(copiedBefore + 1, QStringLiteral("c:\\src\\"), targetFolder));
    }

    // A copy that fails goes on to the caller, with nothing counted or shown.
    void failedCopyChangesNothing() {
        EngineFixture fixture;
        createFile(fixture.native(QStringLiteral("c:\\src\\a")), "new");
        fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\a"), host::errors::DiskFull);
        qint32 filesCopied = 7;

        const int error = errorOf([&] {
            fixture.engine.copyFileStep(QStringLiteral("c:\\src\\a"), QStringLiteral("d:\\a"),
                                        QStringLiteral("c:\\src\\"), QStringLiteral("d:\\"), filesCopied,
                                        fixture.progress);
        });

        QCOMPARE(error, host::errors::DiskFull);
        QCOMPARE(filesCopied, 7);
        QCOMPARE(fixture.progress.calls, QStringList());
    }

    // Drive figures that cannot be had after the copy leave the file copied and counted; the failure
    // goes on to the caller.
    void failingFiguresLeaveTheFileCounted() {
        EngineFixture fixture;
        createFile(fixture.native(QStringLiteral("c:\\src\\a")), "new",
                   QDateTime::fromSecsSinceEpoch(1600000000));
        fixture.progress.afterCall = [](const QString& line) {
            if (line.startsWith(QStringLiteral("folders")))
                throw host::HostError(host::errors::DriveNotReady, QStringLiteral("e:\\"));
        };
        qint32 filesCopied = 7;

        const int error = errorOf([&] {
            fixture.engine.copyFileStep(QStringLiteral("c:\\src\\a"), QStringLiteral("e:\\a"),
                                        QStringLiteral("c:\\src\\"), QStringLiteral("e:\\"), filesCopied,
                                        fixture.progress);
        });

        QCOMPARE(error, host::errors::DriveNotReady);
        QCOMPARE(filesCopied, 8);
        QCOMPARE(readFile(fixture.native(QStringLiteral("e:\\a"))), QByteArray("new"));
        QCOMPARE(fixture.progress.calls,
                 shownAfterAFile(8, QStringLiteral("c:\\src\\"), QStringLiteral("e:\\")).mid(0, 3));
    }

    // A large file goes in slices, and nothing carries the target's name before the whole file does;
    // the count and the folders are shown once it has it.
    void largeFileTakesItsNameWhole() {
        EngineFixture fixture;
        fixture.drives.real.copySeams().tryClone = false;
        fixture.drives.real.copySeams().sliceBytes = qint64{64} * 1024;
        const QByteArray content(10 * 64 * 1024 + 5, 'L');
        // Written long ago, so that the copy has no running time tick to wait out.
        createFile(fixture.native(QStringLiteral("c:\\src\\big.bin")), content,
                   QDateTime::fromSecsSinceEpoch(1600000000));
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const QString target = fixture.native(QStringLiteral("d:\\dst\\big.bin"));
        int slices = 0;
        bool targetSeenEarly = false;
        fixture.drives.real.copySeams().afterSlice = [&](qint64) {
            ++slices;
            targetSeenEarly = targetSeenEarly || QFileInfo::exists(target);
        };
        qint32 filesCopied = 0;

        fixture.engine.copyFileStep(QStringLiteral("c:\\src\\big.bin"), QStringLiteral("d:\\dst\\big.bin"),
                                    QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"), filesCopied,
                                    fixture.progress);

        QVERIFY(slices > 1);
        QVERIFY(!targetSeenEarly);
        QCOMPARE(readFile(target), content);
        QStringList shown = fixture.progress.calls;
        shown.removeAll(QStringLiteral("inside"));
        QCOMPARE(shown, shownAfterAFile(1, QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\")));
    }

    // A file written a moment ago is copied once its time tick is over, so that a change within that
    // tick still shows later: the step ends in a later second than the one the file was written in.
    void fileOfTheRunningTickWaitsItOut() {
        EngineFixture fixture;
        // Written at the start of a second, so that its tick still runs when the copy begins.
        testing::waitForFreshSecond();
        const QString source = fixture.native(QStringLiteral("c:\\src\\new.txt"));
        createFile(source, "just written");
        const qint64 written = mtimeNs(source) / 1000000000;
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        qint32 filesCopied = 0;

        fixture.engine.copyFileStep(QStringLiteral("c:\\src\\new.txt"), QStringLiteral("d:\\dst\\new.txt"),
                                    QStringLiteral("c:\\src\\"), QStringLiteral("d:\\dst\\"), filesCopied,
                                    fixture.progress);

        QVERIFY(QDateTime::currentSecsSinceEpoch() > written);
        QCOMPARE(filesCopied, 1);
        QCOMPARE(readFile(fixture.native(QStringLiteral("d:\\dst\\new.txt"))), QByteArray("just written"));
    }
};

QTEST_GUILESS_MAIN(TestFileStep)
#include "tst_fileStep.moc"
