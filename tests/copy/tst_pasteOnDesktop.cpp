// What the desktop is told of a paste, at the moments the panel shows: the task bar's progress while
// the copy runs, the machine kept awake while the tree is listed and the copy runs, and a notification
// when a long copy ends behind another window. The desktop is a recorder that notes the panel's state
// at every call.

#include "support/Gate.h"
#include "support/PasteRuns.h"
#include "support/TreeFiles.h"
#include "support/WindowTestAccess.h"

#include "controls/ListBox.h"

#include <QAction>
#include <QPushButton>
#include <QTest>

#include <cmath>

using namespace testing;
using Kind = host::RecordingDesktop::Kind;

namespace {

const QString sleepReason = QStringLiteral("Er worden bestanden gekopieerd");
const QStringList sourceFiles{"a.txt", "b.txt", "c.txt", "sub/d.txt", "sub/deeper/e.txt", "other/f.txt"};

// c:\src with the source files and an empty d:\dst, the copy requested, and the panel's state noted at
// every call of the desktop.
void prepare(WindowFixture& fixture, int command) {
    makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
    createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
    requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"),
                {"a.txt", "b.txt", "c.txt"});
    frmDravelin& form = *fixture.form;
    fixture.desktop.noteWhen = [&form] { return stateName(lookAt(form).state); };
}

// The calls about sleep, each as its kind and the state it came in: "keep Scanning", "allow Finished".
QStringList sleepCalls(const host::RecordingDesktop& desktop) {
    QStringList seen;
    for (const host::RecordingDesktop::Call& call : desktop.calls) {
        if (call.kind == Kind::KeepAwake)
            seen.append(QStringLiteral("keep ") + call.when);
        else if (call.kind == Kind::AllowSleep)
            seen.append(QStringLiteral("allow ") + call.when);
    }
    return seen;
}

// A paste held at the first file until the gate opens.
void holdAtTheFirstFile(WindowFixture& fixture, Gate& gate) {
    fixture.fs.beforeCopy = [&gate](const QString& file, const QString&) {
        if (file.endsWith(QStringLiteral("a.txt")))
            gate.pass();
    };
}

} // namespace

class TestPasteOnDesktop : public QObject {
    Q_OBJECT
private slots:
    // The progress goes from 0 to 1 while the panel says the copy runs and is hidden when it has
    // finished; the machine is kept awake while the tree is listed and while the copy runs, and may
    // sleep again in between and after. A short paste is not announced.
    void progressAndSleepFollowTheRun_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<QStringList>("sleep");
        addRoutineRows([](QTestData& row, int command) {
            row << (command == 2
                        ? QStringList{"keep Scanning", "allow Scanning", "keep Running", "allow Finished"}
                        : QStringList{"keep Running", "allow Finished"});
        });
    }
    void progressAndSleepFollowTheRun() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        QFETCH(QStringList, sleep);
        WindowFixture fixture;
        prepare(fixture, command);
        fixture.desktop.active = false;
        PasteDriver driver(fixture);
        driver.paste(plakMode);
        QCOMPARE(driver.closingStatus, copySucceeded);

        QCOMPARE(sleepCalls(fixture.desktop), sleep);
        for (const host::RecordingDesktop::Call& call : fixture.desktop.callsOf(Kind::KeepAwake))
            QCOMPARE(call.text, sleepReason);

        const QList<host::RecordingDesktop::Call> shown = fixture.desktop.callsOf(Kind::ShowProgress);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first().fraction, 0.0);
        QCOMPARE(shown.last().fraction, 1.0);
        double before = 0;
        for (const host::RecordingDesktop::Call& call : shown) {
            QCOMPARE(call.when, QStringLiteral("Running"));
            QVERIFY2(call.fraction >= before && call.fraction <= 1,
                     qPrintable(QString::number(call.fraction)));
            before = call.fraction;
        }
        const QList<host::RecordingDesktop::Call> hidden = fixture.desktop.callsOf(Kind::HideProgress);
        QCOMPARE(hidden.size(), 1);
        QCOMPARE(hidden[0].when, QStringLiteral("Finished"));
        QVERIFY(fixture.desktop.callsOf(Kind::Notify).isEmpty());
    }

    // A tree's progress is that of its folders, as the upper bar shows it: every value is a whole
    // number of the four folders, never a share of one folder's files.
    void treeProgressCountsFolders() {
        WindowFixture fixture;
        prepare(fixture, 2);
        PasteDriver driver(fixture);
        driver.paste(1);
        const int folders = fixture.form->lstFindAllMaps->count();
        QCOMPARE(folders, 4);
        const QList<host::RecordingDesktop::Call> shown = fixture.desktop.callsOf(Kind::ShowProgress);
        QVERIFY(shown.size() >= 2);
        for (const host::RecordingDesktop::Call& call : shown) {
            const double done = call.fraction * folders;
            QVERIFY2(qFuzzyCompare(done + 1, std::round(done) + 1),
                     qPrintable(QString::number(call.fraction)));
        }
    }

    // One notification, with the panel's own closing words, when the copy ran longer than the limit and
    // the user works in another window; none when it was short or the window is in front.
    void notificationOnlyWhenLongAndInBehind_data() {
        QTest::addColumn<bool>("longRun");
        QTest::addColumn<bool>("active");
        QTest::addColumn<bool>("notified");
        QTest::newRow("long, behind another window") << true << false << true;
        QTest::newRow("long, the window in front") << true << true << false;
        QTest::newRow("short, behind another window") << false << false << false;
    }
    void notificationOnlyWhenLongAndInBehind() {
        QFETCH(bool, longRun);
        QFETCH(bool, active);
        QFETCH(bool, notified);
        WindowFixture fixture;
        prepare(fixture, 1);
        fixture.desktop.active = active;
        // Longer than none at all; the program's 10 s is far more than this paste takes.
        if (longRun)
            WindowTestAccess::setLongPaste(*fixture.form, std::chrono::milliseconds(0));
        PasteDriver driver(fixture);
        driver.paste(1);
        const QList<host::RecordingDesktop::Call> notes = fixture.desktop.callsOf(Kind::Notify);
        QCOMPARE(notes.size(), notified ? 1 : 0);
        if (notified) {
            QCOMPARE(notes[0].text, copySucceeded);
            QCOMPARE(notes[0].when, QStringLiteral("Finished"));
        }
    }

    // The notification says what the panel says: broken off by Stop, or the failure's first line and
    // the file it concerns. The machine may sleep again either way.
    void notificationSaysHowTheRunEnded_data() {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<int>("copyError");
        QTest::addColumn<QString>("text");
        QTest::newRow("stopped") << true << 0 << QStringLiteral("Het kopiëren is afgebroken!");
        QTest::newRow("failed") << false << int(host::errors::DiskFull)
                                << QStringLiteral("Er is een fout opgetreden! Fout: 61\nd:\\dst\\b.txt");
    }
    void notificationSaysHowTheRunEnded() {
        QFETCH(bool, stop);
        QFETCH(int, copyError);
        QFETCH(QString, text);
        WindowFixture fixture;
        prepare(fixture, 1);
        fixture.desktop.active = false;
        WindowTestAccess::setLongPaste(*fixture.form, std::chrono::milliseconds(0));
        if (copyError != 0)
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\b.txt"), copyError);
        Gate gate;
        if (stop)
            holdAtTheFirstFile(fixture, gate);
        else
            gate.open();
        PasteDriver driver(fixture);
        driver.whileRunning = [&] {
            if (stop && gate.reached()) {
                clickButton(fixture.form->cmdPlakStop);
                gate.open();
            }
        };
        driver.paste(1);
        const QList<host::RecordingDesktop::Call> notes = fixture.desktop.callsOf(Kind::Notify);
        QCOMPARE(notes.size(), 1);
        QCOMPARE(notes[0].text, text);
        QCOMPARE(lines(driver.closingStatus).first(), lines(text).first());
        QCOMPARE(sleepCalls(fixture.desktop), (QStringList{"keep Running", "allow Finished"}));
        QCOMPARE(fixture.desktop.callsOf(Kind::HideProgress).size(), 1);
    }

    // A tree that cannot be listed whole lets the machine sleep again; nothing was copied, so the task
    // bar never showed progress and nothing is announced.
    void failedScanLetsTheMachineSleep() {
        WindowFixture fixture;
        prepare(fixture, 2);
        fixture.desktop.active = false;
        WindowTestAccess::setLongPaste(*fixture.form, std::chrono::milliseconds(0));
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\src\\sub\\deeper"), host::errors::PathNotFound);
        PasteDriver driver(fixture);
        driver.paste(1);
        QCOMPARE(driver.states().last(), PanelState::ScanFailed);
        QCOMPARE(sleepCalls(fixture.desktop), (QStringList{"keep Scanning", "allow Scanning"}));
        QVERIFY(fixture.desktop.callsOf(Kind::ShowProgress).isEmpty());
        QVERIFY(fixture.desktop.callsOf(Kind::Notify).isEmpty());
    }

    // Exit during the scan or the copy gives the lock back, and hides the progress, before the program
    // ends; it announces nothing.
    void exitLetsTheMachineSleep_data() {
        QTest::addColumn<bool>("whileScanning");
        QTest::newRow("while the tree is listed") << true;
        QTest::newRow("while the copy runs") << false;
    }
    void exitLetsTheMachineSleep() {
        QFETCH(bool, whileScanning);
        WindowFixture fixture;
        prepare(fixture, 2);
        fixture.desktop.active = false;
        WindowTestAccess::setLongPaste(*fixture.form, std::chrono::milliseconds(0));
        Gate gate;
        if (whileScanning) {
            fixture.fs.beforeFolderRead = [&gate](const QString& folder) {
                if (folder.endsWith(QStringLiteral("deeper")))
                    gate.pass();
            };
        } else {
            holdAtTheFirstFile(fixture, gate);
        }
        PasteDriver driver(fixture);
        QList<host::RecordingDesktop::Call> atTheEnd;
        fixture.toolkit.onEnd = [&] {
            atTheEnd = fixture.desktop.calls;
            driver.endWhenReady = true; // the test goes on: End in place of Start
        };
        // The drive answers first, so that Exit need not wait for the file in flight.
        const auto exitWhenHeld = [&] {
            if (gate.reached() && fixture.toolkit.endCalls == 0) {
                gate.open();
                fixture.form->mnuExitItem->trigger();
            }
        };
        (whileScanning ? driver.whileScanning : driver.whileRunning) = exitWhenHeld;
        driver.paste(1);
        QCOMPARE(fixture.toolkit.endCalls, 1);
        QVERIFY(!atTheEnd.isEmpty());
        QCOMPARE(atTheEnd.last().kind, Kind::AllowSleep);
        int held = 0;
        bool progressShown = false;
        for (const host::RecordingDesktop::Call& call : atTheEnd) {
            held += call.kind == Kind::KeepAwake ? 1 : call.kind == Kind::AllowSleep ? -1 : 0;
            progressShown =
                call.kind == Kind::ShowProgress || (progressShown && call.kind != Kind::HideProgress);
            QVERIFY(call.kind != Kind::Notify);
        }
        QCOMPARE(held, 0);
        QVERIFY(!progressShown);
    }
};

QTEST_MAIN(TestPasteOnDesktop)
#include "tst_pasteOnDesktop.moc"
