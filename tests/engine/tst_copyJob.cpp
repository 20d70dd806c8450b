// The copy job: a scan or a paste on a thread of its own, seen through snapshots and told Stop, the
// folder marks and Exit between files. A gate holds the job inside a chosen copy, as a drive whose one
// call takes long would. These tests also run under ThreadSanitizer.

#include "engine/CopyJob.h"
#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/Gate.h"
#include "support/TreeFiles.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

namespace {

using namespace std::chrono_literals;

// Counts the wake-ups the job gives the window, from the job's thread.
struct Wakes {
    std::atomic<int> count = 0;
    std::function<void()> function() {
        return [this] { ++count; };
    }
};

// The file system that counts the readings of the drive figures, which all come from the job's thread.
class CountingFileSystem : public FlushNotingFileSystem {
public:
    using FlushNotingFileSystem::FlushNotingFileSystem;
    std::atomic<int> figureReadings = 0;
    host::DriveSpace driveSpace(const QString& path) override {
        ++figureReadings;
        return FlushNotingFileSystem::driveSpace(path);
    }
};

void waitUntilFinished(engine::CopyJob& job) {
    QElapsedTimer waited;
    waited.start();
    while (!job.finished()) {
        QVERIFY2(waited.elapsed() < 20000, "the job does not end");
        std::this_thread::sleep_for(1ms);
    }
}

// The request of one of the three copy commands of c:\src (1.txt to 4.txt) into d:\dst, replacing.
engine::CopyRequest requestOf(EngineFixture& fixture, CopyCommand command) {
    return requestFor(fixture.engine, fixture.fs, command, PasteRule::ReplaceAll, QStringLiteral("c:\\src"),
                      QStringLiteral("d:\\dst"), fourFiles);
}

// Holds every copy of a file whose name ends in name at gate.
void holdCopiesOf(host::ScriptedFileSystem& fileSystem, const QString& name, Gate& gate) {
    fileSystem.beforeCopy = [name, &gate](const QString& source, const QString&) {
        if (source.endsWith(name))
            gate.pass();
    };
}

// Holds the flush at the end of the run at gate, as a slow stick holds it.
void holdTheFlush(EngineFixture& fixture, Gate& gate) {
    fixture.drives.real.copySeams().syncFileSystem = [&gate](int) {
        gate.pass();
        return 0;
    };
}

QList<bool> noMarks(const engine::CopyRequest& request) {
    return QList<bool>(request.folders.size(), false);
}

} // namespace

class TestCopyJob : public QObject {
    Q_OBJECT
private slots:
    // Stop asked while a file is being copied: that file finishes and is counted, no later one begins.
    void stopLandsAfterTheFileInFlight_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::newRow("folder") << CopyCommand::FolderFiles;
        QTest::newRow("tree") << CopyCommand::FolderTree;
        QTest::newRow("checked files") << CopyCommand::CheckedFiles;
    }
    void stopLandsAfterTheFileInFlight() {
        QFETCH(CopyCommand, command);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        const engine::CopyRequest request = requestOf(fixture, command);
        Gate gate;
        holdCopiesOf(fixture.fs, QStringLiteral("2.txt"), gate);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, noMarks(request));
        QVERIFY(gate.waitUntilReached(10s));
        job.requestStop();
        gate.open();
        waitUntilFinished(job);
        QCOMPARE(outcome(job.result()), outcome(2));
        QCOMPARE(copiedNames(fixture), (QStringList{"1.txt", "2.txt"}));
    }

    // Marks set and taken away while the walk runs count for the folders it has not reached.
    void marksChangedDuringTheWalkCount() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a/1.txt", "b/2.txt", "c/3.txt"});
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);
        const auto indexOf = [&](const char* folder) {
            return static_cast<int>(
                request.folders.indexOf(QStringLiteral("c:\\src\\") + QLatin1String(folder)));
        };
        QList<bool> marks = noMarks(request);
        marks[indexOf("b")] = true;
        Gate gate;
        holdCopiesOf(fixture.fs, QStringLiteral("1.txt"), gate);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, marks);
        QVERIFY(gate.waitUntilReached(10s));
        job.setFolderExcluded(indexOf("b"), false);
        job.setFolderExcluded(indexOf("c"), true);
        gate.open();
        waitUntilFinished(job);
        QCOMPARE(outcome(job.result()), outcome(2));
        QCOMPARE(copiedNames(fixture), (QStringList{"a/1.txt", "b/2.txt"}));
        QVERIFY(QFileInfo::exists(fixture.native(QStringLiteral("d:\\dst\\c"))));
    }

    // Exit waits for the file in flight to take its name, and no later file begins; on a call that does
    // not come back it gives up after its limit.
    void exitWaitsForTheFileInFlight_data() {
        QTest::addColumn<bool>("driveAnswers");
        QTest::newRow("the drive answers") << true;
        QTest::newRow("the drive hangs") << false;
    }
    void exitWaitsForTheFileInFlight() {
        QFETCH(bool, driveAnswers);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        const engine::CopyRequest request = requestOf(fixture, CopyCommand::FolderFiles);
        Gate gate;
        holdCopiesOf(fixture.fs, QStringLiteral("2.txt"), gate);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, {});
        QVERIFY(gate.waitUntilReached(10s));
        std::thread drive;
        if (driveAnswers)
            drive = std::thread([&gate] {
                std::this_thread::sleep_for(100ms);
                gate.open();
            });
        const bool inTime = job.requestExit(driveAnswers ? 10000ms : 200ms);
        QCOMPARE(inTime, driveAnswers);
        QCOMPARE(copiedNames(fixture), driveAnswers ? (QStringList{"1.txt", "2.txt"}) : QStringList{"1.txt"});
        gate.open();
        if (drive.joinable())
            drive.join();
        waitUntilFinished(job);
        QCOMPARE(copiedNames(fixture), (QStringList{"1.txt", "2.txt"}));
    }

    // Exit during the flush at the end ends at once: every file has its name. The flush is held until
    // Exit has answered, and the quiet limit is long, so a wait for the flush would show as an Exit
    // given up.
    void exitDoesNotWaitForTheFlush_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("one thread") << 1;
        QTest::newRow("four threads") << 4;
    }
    void exitDoesNotWaitForTheFlush() {
        QFETCH(int, threads);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.engine.setCopyThreads(threads);
        const engine::CopyRequest request = requestOf(fixture, CopyCommand::FolderFiles);
        Gate flushing;
        holdTheFlush(fixture, flushing);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, {});
        QVERIFY(flushing.waitUntilReached(10s));
        const bool inTime = job.requestExit(5000ms);
        flushing.open();
        waitUntilFinished(job);
        QVERIFY(inTime);
        QCOMPARE(copiedNames(fixture), (QStringList{"1.txt", "2.txt", "3.txt", "4.txt"}));
    }

    // With several files at once, Exit ends once the file in flight has its name and the copies ahead
    // are let go: a copy ahead whose drive does not answer is not waited for, and it never takes its
    // name. The quiet limit is long, and the flush after the drop is held until Exit has answered, so a
    // wait for that copy, or for the run's end, would show as an Exit given up.
    void exitDoesNotWaitForACopyAhead() {
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.engine.setCopyThreads(4);
        fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
        const engine::CopyRequest request = requestOf(fixture, CopyCommand::FolderFiles);
        Gate inFlight;
        Gate ahead;
        fixture.fs.beforeCopy = [&](const QString& source, const QString&) {
            if (source.endsWith(QStringLiteral("1.txt")))
                inFlight.pass();
            else if (source.endsWith(QStringLiteral("3.txt")))
                ahead.pass();
        };
        Gate flushing;
        holdTheFlush(fixture, flushing);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, {});
        QVERIFY(inFlight.waitUntilReached(10s));
        QVERIFY(ahead.waitUntilReached(10s));
        std::thread drive([&inFlight] {
            std::this_thread::sleep_for(100ms);
            inFlight.open();
        });
        const bool inTime = job.requestExit(20000ms);
        const bool aheadStillHeld = !ahead.isOpen();
        drive.join();
        flushing.open();
        QVERIFY(inTime);
        QVERIFY(aheadStillHeld);
        waitUntilFinished(job);
        ahead.open();
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        QCOMPARE(copiedNames(fixture), QStringList{"1.txt"});
    }

    // A fault of the job's thread (here an exception no host service raises) reaches the caller's
    // thread, where the result is asked for, instead of ending the program.
    void faultIsRaisedWhereTheResultIsAsked_data() {
        QTest::addColumn<bool>("scan");
        QTest::newRow("scan") << true;
        QTest::newRow("paste") << false;
    }
    void faultIsRaisedWhereTheResultIsAsked() {
        QFETCH(bool, scan);
        EngineFixture fixture;
        prepareFourFiles(fixture);
        const engine::CopyRequest request = requestOf(fixture, CopyCommand::FolderFiles);
        fixture.fs.beforeFolderRead = [](const QString&) { throw std::runtime_error("a program fault"); };
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        if (scan)
            job.startScan(QStringLiteral("c:\\src"));
        else
            job.startCopy(request, {});
        waitUntilFinished(job);
        if (scan)
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, job.scannedFolders());
        else
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, job.result());
    }

    // A scan's error is raised where its folders are asked for.
    void scanErrorIsRaisedWhereTheFoldersAreAsked() {
        EngineFixture fixture;
        prepareFourFiles(fixture);
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\src"), host::errors::PermissionDenied);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startScan(QStringLiteral("c:\\src"));
        waitUntilFinished(job);
        try {
            job.scannedFolders();
            QFAIL("the scan's error did not reach the caller");
        } catch (const host::HostError& error) {
            QCOMPARE(error.number(), host::errors::PermissionDenied);
        }
    }

    // A snapshot is given only when something changed; an unchanged one has the next change wake the
    // window, and the end always does. The last snapshot holds the count, the bars, the folder pair
    // and the figures after the last file.
    void snapshotsAndWakes() {
        EngineFixture fixture;
        prepareFourFiles(fixture);
        const engine::CopyRequest request = requestOf(fixture, CopyCommand::FolderFiles);
        fixture.fs.fixedSpace = host::DriveSpace{10240, 8192};
        fixture.fs.afterCopy = [&fixture](const QString&, const QString&) {
            fixture.fs.fixedSpace->availableBytes -= 1024;
        };
        Gate gate;
        holdCopiesOf(fixture.fs, QStringLiteral("2.txt"), gate);
        Wakes wakes;
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, {});
        QVERIFY(gate.waitUntilReached(10s));
        engine::PanelSnapshot shown;
        QVERIFY(job.takeSnapshot(shown));
        QCOMPARE(shown.filesCopied, std::optional<qint32>(1));
        QVERIFY(!job.takeSnapshot(shown));
        const int wakesWhileHeld = wakes.count;
        gate.open();
        waitUntilFinished(job);
        QVERIFY(wakes.count > wakesWhileHeld);
        QVERIFY(job.takeSnapshot(shown));
        QCOMPARE(shown.filesCopied, std::optional<qint32>(4));
        QVERIFY(shown.files.has_value());
        QCOMPARE(*shown.files, (engine::BarState{4, 4}));
        QCOMPARE(shown.sourceFolder, QStringLiteral("c:\\src\\"));
        QCOMPARE(shown.targetFolder, QStringLiteral("d:\\dst\\"));
        QVERIFY(shown.figures.has_value());
        QCOMPARE(shown.figures->availableBytes, qint64{4096});
        QCOMPARE(outcome(job.result()), outcome(4));
    }

    // The drive figures are read at once when the first folder is shown, then at most ten times a
    // second however many files go, and once after the last file.
    void figuresAtMostTenTimesASecond() {
        BasicEngineFixture<CountingFileSystem> fixture;
        QStringList many;
        for (int i = 0; i < 300; ++i)
            many.append(QStringLiteral("f%1.txt").arg(i));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), many);
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        const engine::CopyRequest request =
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);
        Wakes wakes;
        QElapsedTimer took;
        took.start();
        engine::CopyJob job(fixture.engine, fixture.fs, wakes.function());
        job.startCopy(request, {});
        waitUntilFinished(job);
        const qint64 ms = took.elapsed();
        QCOMPARE(outcome(job.result()), outcome(300));
        QVERIFY(fixture.fs.figureReadings >= 2);
        QVERIFY2(fixture.fs.figureReadings <= 2 + ms / 100,
                 qPrintable(QStringLiteral("%1 readings in %2 ms").arg(fixture.fs.figureReadings).arg(ms)));
    }
};

QTEST_MAIN(TestCopyJob)
#include "tst_copyJob.moc"
