// The paste beside the window, as a person meets it: the window answers while one call of a drive takes
// long, and Stop, the exclusion marks and Exit, clicked while the job copies, land where they must. Every
// click goes through the event queue; a gate holds the job's thread inside a slow call or a large file.

#include "controls/ListBox.h"
#include "support/Gate.h"
#include "support/PasteRuns.h"
#include "support/TreeFiles.h"
#include "support/UndoAtTheEnd.h"

#include <QAction>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <atomic>
#include <thread>

using namespace testing;
using namespace std::chrono_literals;

namespace {

// Where the job is held: in a call that does not return (a share whose server stalls), or between the
// slices of a large file.
enum class Held { InASlowCall, InsideALargeFile };

} // namespace

Q_DECLARE_METATYPE(Held)

namespace {

constexpr qint64 sliceBytes = qint64{64} * 1024;
constexpr qint64 largeBytes = 6 * sliceBytes + 7;
const QStringList smallFiles{"1.txt", "3.txt", "4.txt"};

// c:\src holding 1.txt, the large 2.bin, 3.txt and 4.txt (in sub\ for a tree, to make it one); an empty
// d:\dst; the copy requested. The job is held at 2.bin by gate.
void prepare(WindowFixture& fixture, int command, Held held, Gate& gate) {
    const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
    makeFiles(source, smallFiles);
    // Written long ago, so that its copy does not wait for its time tick to pass.
    createFile(source + QStringLiteral("/2.bin"), QByteArray(largeBytes, 'L'),
               QDateTime::fromSecsSinceEpoch(1600000000));
    if (command == 2)
        makeFiles(source, {"sub/5.txt"});
    createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
    host::CopySeams& seams = fixture.drives.real.copySeams();
    seams.sliceBytes = sliceBytes;
    seams.tryClone = false;
    if (held == Held::InASlowCall) {
        fixture.fs.beforeCopy = [&gate](const QString& file, const QString&) {
            if (file.endsWith(QStringLiteral("2.bin")))
                gate.pass();
        };
    } else {
        seams.afterSlice = [&gate](qint64 moved) {
            if (moved >= sliceBytes && moved < largeBytes)
                gate.pass();
        };
    }
    requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"),
                {"1.txt", "2.bin", "3.txt", "4.txt"});
}

QStringList targetNames(WindowFixture& fixture) {
    return names(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))));
}

void addHeldRows(const std::function<void(QTestData&)>& more = {}) {
    QTest::addColumn<int>("command");
    QTest::addColumn<Held>("held");
    const std::pair<int, const char*> commands[] = {{1, "folder"}, {2, "tree"}, {3, "checked files"}};
    for (const auto& [command, name] : commands) {
        for (const auto& [held, where] :
             {std::pair{Held::InASlowCall, "slow call"}, {Held::InsideALargeFile, "large file"}}) {
            QTestData& row = QTest::addRow("%s, %s", name, where) << command << held;
            if (more)
                more(row);
        }
    }
}

} // namespace

class TestPasteJob : public QObject {
    Q_OBJECT
private slots:
    // One copy at a time: these cases hold the one file in flight to act during it. How Stop and an
    // error land when several files are copied at once is tested with the engine alone.
    void initTestCase() { qputenv("DRAVELIN_COPY_THREADS", "1"); }

    // The window goes on answering while the job is held: a call posted to it runs, the panel shows
    // the file copied before, and Stop can be pressed.
    void windowAnswersWhileACallHangs() {
        WindowFixture fixture;
        Gate gate;
        prepare(fixture, 1, Held::InASlowCall, gate);
        bool postedCallRan = false;
        bool shownWhileHeld = false;
        int pumpsWhileHeld = 0;
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            if (!gate.reached() || shownWhileHeld)
                return;
            if (pumpsWhileHeld++ == 0)
                QMetaObject::invokeMethod(
                    fixture.form.get(), [&] { postedCallRan = true; }, Qt::QueuedConnection);
            if (postedCallRan && fixture.form->lblFilesCopied->text() == QStringLiteral("1") &&
                fixture.form->lblBronMap->text() == QStringLiteral("c:\\src\\") &&
                fixture.form->cmdPlakStop->isEnabled()) {
                shownWhileHeld = true;
                gate.open();
            }
            if (pumpsWhileHeld > 5000)
                gate.open(); // the window never showed it: let the run end, and fail below
        };
        driver.paste(1);
        QVERIFY(shownWhileHeld);
        QCOMPARE(driver.closingStatus, copySucceeded);
        QCOMPARE(fixture.form->FilesCopied, 4);
    }

    // Stop clicked while a file is being copied lets that file finish and be counted; no later file is
    // copied, however long the file takes.
    void stopLandsAfterTheFileInFlight_data() { addHeldRows(); }
    void stopLandsAfterTheFileInFlight() {
        QFETCH(int, command);
        QFETCH(Held, held);
        WindowFixture fixture;
        Gate gate;
        prepare(fixture, command, held, gate);
        bool clicked = false;
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            if (gate.reached() && !clicked) {
                postClick(fixture.form->cmdPlakStop);
                clicked = true;
            } else if (fixture.form->privateState().StopPressed) {
                gate.open();
            }
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, QStringLiteral("Het kopiëren is afgebroken!"));
        QCOMPARE(targetNames(fixture), (QStringList{"1.txt", "2.bin"}));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\dst\\2.bin"))).size(), largeBytes);
        QCOMPARE(fixture.form->FilesCopied, 2);
        QCOMPARE(fixture.form->lblFilesCopied->text(), QStringLiteral("2"));
    }

    // Exit chosen while a file is being copied ends the program once that file has its name, and no
    // later file is begun.
    void exitEndsOnceTheFileInFlightHasItsName_data() { addHeldRows(); }
    void exitEndsOnceTheFileInFlightHasItsName() {
        QFETCH(int, command);
        QFETCH(Held, held);
        WindowFixture fixture;
        Gate gate;
        prepare(fixture, command, held, gate);
        QStringList atTheEnd;
        fixture.toolkit.onEnd = [&] { atTheEnd = targetNames(fixture); };
        std::thread drive;
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            if (gate.reached() && !drive.joinable()) {
                postTrigger(fixture.form->mnuExitItem);
                // The window waits in Exit: the drive answers from elsewhere, a moment later.
                drive = std::thread([&gate] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                    gate.open();
                });
            }
        };
        driver.paste(1);
        drive.join();
        QCOMPARE(fixture.toolkit.endCalls, 1);
        QCOMPARE(atTheEnd, (QStringList{"1.txt", "2.bin"}));
        QCOMPARE(targetNames(fixture), (QStringList{"1.txt", "2.bin"}));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\dst\\2.bin"))).size(), largeBytes);
    }

    // With several files copied at once, Stop clicked during a file ends the run after it even while a
    // copy ahead of it waits on its drive: that copy is left to its thread, which drops it unnamed when
    // the drive answers.
    void stopEndsTheRunWhileACopyAheadHangs_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("folder") << 1;
        QTest::newRow("tree") << 2;
        QTest::newRow("checked files") << 3;
    }
    void stopEndsTheRunWhileACopyAheadHangs() {
        QFETCH(int, command);
        const UndoAtTheEnd oneThreadAgain([] { qputenv("DRAVELIN_COPY_THREADS", "1"); });
        qputenv("DRAVELIN_COPY_THREADS", "4");
        WindowFixture fixture;
        Gate gate;     // 2.bin, the file in flight, between two of its slices
        Gate ahead;    // 3.txt, a copy ahead in a call its drive does not answer
        Gate finished; // the run has ended
        std::thread lateDrive;
        const UndoAtTheEnd letGo([&] {
            gate.open();
            ahead.open();
            finished.open();
            if (lateDrive.joinable())
                lateDrive.join();
            fixture.fs.waitUntilCopiesLetGo(10s);
        });
        prepare(fixture, command, Held::InsideALargeFile, gate);
        fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
        fixture.fs.beforeCopy = [&ahead](const QString& file, const QString&) {
            if (file.endsWith(QStringLiteral("3.txt")))
                ahead.pass();
        };
        bool clicked = false;
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            // Once the panel shows 1.txt counted, the run has gone on to 2.bin.
            const bool atTheLargeFile = fixture.form->lblFilesCopied->text() == QStringLiteral("1");
            if (!clicked && atTheLargeFile && gate.reached() && ahead.reached()) {
                postClick(fixture.form->cmdPlakStop);
                clicked = true;
                // Should the run wait for the copy ahead, its drive answers after all, late, and the
                // check below fails.
                lateDrive = std::thread([&] {
                    finished.waitUntilOpened(10s);
                    ahead.open();
                });
            } else if (clicked && fixture.form->privateState().StopPressed) {
                gate.open();
            }
        };
        bool endedWhileHeld = false;
        driver.whenFinished = [&] {
            endedWhileHeld = !ahead.isOpen();
            finished.open();
        };
        driver.paste(1);
        QVERIFY(endedWhileHeld);
        QCOMPARE(driver.closingStatus, QStringLiteral("Het kopiëren is afgebroken!"));
        QCOMPARE(fixture.form->FilesCopied, 2);
        // The drive answers: the copy ahead never takes its name, and its draft goes.
        ahead.open();
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        QCOMPARE(targetNames(fixture), (QStringList{"1.txt", "2.bin"}));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\dst\\2.bin"))).size(), largeBytes);
    }

    // Exit waits for the file in flight as long as its bytes move, however long it takes: a large file
    // on a healthy drive, longer than the 2 s in which nothing may move, gets its name whole before the
    // program ends. With several files at once, the copies ahead of it are dropped, not waited for: one
    // made leaves no draft, one whose drive does not answer does not hold the program.
    void exitWaitsForTheFileInFlightWhileItMoves_data() {
        QTest::addColumn<int>("threads");
        QTest::newRow("one at a time") << 1;
        QTest::newRow("several at once") << 4;
    }
    void exitWaitsForTheFileInFlightWhileItMoves() {
        QFETCH(int, threads);
        const UndoAtTheEnd oneThreadAgain([] { qputenv("DRAVELIN_COPY_THREADS", "1"); });
        qputenv("DRAVELIN_COPY_THREADS", QByteArray::number(threads));
        WindowFixture fixture;
        Gate unused;
        Gate ahead;    // 4.txt, a copy ahead whose drive does not answer
        Gate finished; // the run has ended
        std::thread lateDrive;
        const UndoAtTheEnd letGo([&] {
            ahead.open();
            finished.open();
            if (lateDrive.joinable())
                lateDrive.join();
            fixture.fs.waitUntilCopiesLetGo(10s);
        });
        prepare(fixture, 1, Held::InsideALargeFile, unused);
        host::CopySeams& seams = fixture.drives.real.copySeams();
        seams.temporaries = host::TemporaryFiles::NamedOnly;
        // Each slice of 2.bin takes a while: seven of them take longer than Exit waits for a move.
        std::atomic<bool> largeBegun = false;
        seams.afterSlice = [&largeBegun](qint64 moved) {
            if (moved < sliceBytes)
                return;
            largeBegun.store(true);
            std::this_thread::sleep_for(450ms);
        };
        std::atomic<bool> thirdMade = false;
        fixture.fs.afterPrepared = [&thirdMade](const QString& file, const QString&) {
            if (file.endsWith(QStringLiteral("3.txt")))
                thirdMade.store(true);
        };
        fixture.fs.beforeCopy = [&ahead](const QString& file, const QString&) {
            if (file.endsWith(QStringLiteral("4.txt")))
                ahead.pass();
        };
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        QStringList atTheEnd;
        QStringList largeAtTheEnd;
        bool aheadHeldAtTheEnd = false;
        fixture.toolkit.onEnd = [&] {
            atTheEnd = names(filesPicture(target));
            largeAtTheEnd = only(filesPicture(target), {"2.bin"});
            aheadHeldAtTheEnd = !ahead.isOpen();
        };
        bool exited = false;
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            const bool aheadUnderWay = threads == 1 || (thirdMade.load() && ahead.reached());
            const bool atTheLargeFile = fixture.form->lblFilesCopied->text() == QStringLiteral("1");
            if (!exited && atTheLargeFile && largeBegun.load() && aheadUnderWay) {
                postTrigger(fixture.form->mnuExitItem);
                exited = true;
                // Should the run wait for the copy ahead, its drive answers after all, late.
                lateDrive = std::thread([&] {
                    finished.waitUntilOpened(10s);
                    ahead.open();
                });
            }
        };
        driver.whenFinished = [&] { finished.open(); };
        driver.paste(1);
        QCOMPARE(fixture.toolkit.endCalls, 1);
        QCOMPARE(atTheEnd, (QStringList{"1.txt", "2.bin"}));
        QCOMPARE(largeAtTheEnd,
                 only(filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))), {"2.bin"}));
        QVERIFY(threads == 1 || aheadHeldAtTheEnd);
    }

    // Exit chosen while a call of the drive never returns ends the program within 3 seconds all the
    // same, with nothing partial under a target name.
    void exitOnAHungCallEndsWithinThreeSeconds_data() {
        QTest::addColumn<Held>("held");
        QTest::newRow("slow call") << Held::InASlowCall;
        QTest::newRow("large file") << Held::InsideALargeFile;
    }
    void exitOnAHungCallEndsWithinThreeSeconds() {
        QFETCH(Held, held);
        WindowFixture fixture;
        Gate gate;
        prepare(fixture, 1, held, gate);
        QElapsedTimer sinceExit;
        qint64 msUntilTheEnd = -1;
        QStringList atTheEnd;
        fixture.toolkit.onEnd = [&] {
            msUntilTheEnd = sinceExit.elapsed();
            atTheEnd = targetNames(fixture);
            gate.open(); // the test goes on: the run may end now
        };
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            if (gate.reached() && !sinceExit.isValid()) {
                sinceExit.start();
                postTrigger(fixture.form->mnuExitItem);
            }
        };
        driver.paste(1);
        QCOMPARE(fixture.toolkit.endCalls, 1);
        QVERIFY2(msUntilTheEnd >= 0 && msUntilTheEnd < 3000, qPrintable(QString::number(msUntilTheEnd)));
        // The file in flight never got its name; a named temporary of it is no target name.
        QVERIFY(atTheEnd.contains(QStringLiteral("1.txt")));
        QVERIFY(!atTheEnd.contains(QStringLiteral("2.bin")));
    }

    // Exit while the tree is being scanned ends the program at once: nothing has been written.
    void exitWhileScanningEndsAtOnce() {
        WindowFixture fixture;
        Gate gate;
        prepare(fixture, 2, Held::InASlowCall, gate);
        fixture.fs.beforeFolderRead = [&gate](const QString& folder) {
            if (folder.endsWith(QStringLiteral("sub")))
                gate.pass();
        };
        QElapsedTimer sinceExit;
        qint64 msUntilTheEnd = -1;
        PasteDriver driver(fixture);
        fixture.toolkit.onEnd = [&] {
            msUntilTheEnd = sinceExit.elapsed();
            driver.endWhenReady = true; // the test goes on: End in place of Start
            gate.open();
        };
        driver.whileScanning = [&] {
            if (gate.reached() && !sinceExit.isValid()) {
                sinceExit.start();
                postTrigger(fixture.form->mnuExitItem);
            }
        };
        driver.paste(1);
        QCOMPARE(fixture.toolkit.endCalls, 1);
        // Not the wait for a file in flight, which is two seconds long.
        QVERIFY2(msUntilTheEnd >= 0 && msUntilTheEnd < 1500, qPrintable(QString::number(msUntilTheEnd)));
        QVERIFY(targetNames(fixture).isEmpty());
    }

    // A mark clicked in the exclusion list while the walk runs counts for the folders it has yet to
    // reach, and so does a mark taken away.
    void marksClickedDuringTheWalkCount_data() {
        QTest::addColumn<bool>("markedBefore");
        QTest::addColumn<bool>("copied");
        QTest::newRow("marked during the walk") << false << false;
        QTest::newRow("unmarked during the walk") << true << true;
    }
    void marksClickedDuringTheWalkCount() {
        QFETCH(bool, markedBefore);
        QFETCH(bool, copied);
        WindowFixture fixture;
        Gate gate;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a/1.txt", "b/2.txt", "c/3.txt"});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.fs.beforeCopy = [&gate](const QString&, const QString&) { gate.pass(); };
        requestCopy(fixture, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\dst"));
        controls::ListBox* list = fixture.form->lstFindAllMaps;
        int c = -1;
        PasteDriver driver(fixture);
        driver.whenReady = [&] {
            clickButton(fixture.form->cmdExcludeDirs);
            c = list->row(QStringLiteral("c:\\src\\c"));
            list->setSelected(c, markedBefore);
        };
        bool clicked = false;
        driver.whileRunning = [&] {
            if (gate.reached() && !clicked) {
                clicked = true;
                postClick(list->viewport(), list->visualRect(list->model()->index(c, 0)).center());
            } else if (clicked && list->isSelected(c) != markedBefore) {
                gate.open();
            }
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\c"))));
        QCOMPARE(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\c\\3.txt"))), copied);
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\b\\2.txt"))));
    }

    // However short the paste, the panel ends with the target drive's figures after its last file.
    void figuresAfterTheLastFile() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt", "b.txt"});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.fs.fixedSpace = host::DriveSpace{10240, 3072};
        // On the job's thread, as the copies fill the drive.
        fixture.fs.afterCopy = [&fixture](const QString&, const QString&) {
            fixture.fs.fixedSpace->availableBytes -= 1024;
        };
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\dst"));
        QString freeWhenFinished;
        PasteDriver driver(fixture);
        driver.whenFinished = [&] { freeWhenFinished = fixture.form->lblBytesFree->text(); };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);
        QCOMPARE(freeWhenFinished, QStringLiteral("1 Kb"));
    }
};

QTEST_MAIN(TestPasteJob)
#include "tst_pasteJob.moc"
