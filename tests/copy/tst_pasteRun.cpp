#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "support/Gate.h"
#include "support/PasteRuns.h"
#include "support/Printing.h"
#include "support/SmallFileSystem.h"
#include "support/TreeFiles.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <optional>
#include <sys/stat.h>

using namespace testing;

// Lets lists of panel states be a column of test data. The macro has to stand at global scope, so
// it comes before the unnamed namespace opens.
Q_DECLARE_METATYPE(testing::PanelState)

namespace {

// Four files lie in the folder itself, two in sub and one in sub/deeper. The expected counts
// further down (4 for the folder, 7 for the tree) and the progress bar's quarters rest on this
// list, so a file added here changes them.
const QStringList sourceFiles{"a.txt",    "b.txt", "empty", ".hidden", "sub/c.txt", "sub/deeper/d.txt",
                              "sub/empty"};
// Indexed by the command number, 1 to 3; the empty entry at 0 keeps the numbers and the indexes
// equal.
const QString copyCaptions[] = {{},
                                QStringLiteral("Kopiëer boven de map."),
                                QStringLiteral("Kopiëer boven de map en alle submappen."),
                                QStringLiteral("Kopiëer boven alle geselecteerde files.")};
// Indexed by the paste mode, 1 or 2, with an unused entry at 0 as above.
const QString pasteCaptions[] = {
    {},
    QStringLiteral("Plak al het geselecteerde en schrijf eventuele oude files over."),
    QStringLiteral("Plak al het geselecteerde als nodig is en schrijf indien nodig oude files over.")};

// Prompts are compared whole, so the separator counts too: a line feed followed by a carriage
// return, in that order.
QString refusal(const QString& reason) {
    return QStringLiteral("Kopie opdracht geweigerd!\n\r") + reason;
}

// Notes for every pump and wait whether it blocks until an event comes, and what the panel showed.
class WaitRecordingToolkit : public host::RecordingToolkit {
public:
    // One turn of the event loop: waits is true for a call that may block and false for a plain
    // pump; state is what the panel showed when the call began.
    struct Call {
        bool waits;
        PanelState state;
    };
    QList<Call> calls;
    // Stays null until the test sets it, because the toolkit is there before the window can be
    // handed to it. Calls made until then are passed on without a note.
    const frmDravelin* form = nullptr;

    // The note comes before the events are handled. Afterwards a click could already have moved
    // the panel on, and the call would be booked under the wrong state.
    void pumpEvents() override {
        note(false);
        RecordingToolkit::pumpEvents();
    }
    void waitForEvents() override {
        note(true);
        RecordingToolkit::waitForEvents();
    }

private:
    void note(bool waits) {
        if (form != nullptr)
            calls.append({waits, lookAt(*form).state});
    }
};

// c:\src with the source files, an empty d:\dst, and the copy from one to the other requested.
void requestCopyOfTheSource(WindowFixture& fixture, int command, const QStringList& checked = {}) {
    // Both folders are on the drive before the request names them, as a person could only choose
    // folders that exist.
    makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
    createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
    requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"), checked);
}

// What keeps a part of the status from being read, or covers a part of the panel: an empty text
// where the whole status shows from its first line and nothing covers anything.
QString whatHidesTheStatus(const frmDravelin& form) {
    const QPlainTextEdit& box = *form.txtPlakStatus;
    if (box.verticalScrollBar()->value() != 0)
        return QStringLiteral("the box is scrolled");
    QTextCursor end(box.document());
    end.movePosition(QTextCursor::End);
    if (box.cursorRect(end).bottom() > box.viewport()->height())
        return QStringLiteral("the last line is below the box");
    const auto placeOf = [&form](const QWidget* widget) {
        return QRect(widget->mapTo(&form, QPoint(0, 0)), widget->size());
    };
    const QRect panel = placeOf(form.fraPlak);
    if (placeOf(&box).bottom() >= placeOf(form.cmdPlakStart).top())
        return QStringLiteral("the box covers the buttons");
    if (!panel.contains(placeOf(form.cmdExcludeDirs)))
        return QStringLiteral("the buttons stand outside the panel");
    if (form.fraMapsAndSubMaps->isVisible()) {
        const QRect list = placeOf(form.fraMapsAndSubMaps);
        // Drawn to touch: the list's frame begins a pixel above the panel's end.
        if (list.top() < panel.bottom() - 1)
            return QStringLiteral("the exclusion list covers the panel");
        if (!placeOf(form.centralWidget()).contains(list))
            return QStringLiteral("the exclusion list goes beyond the window");
        if (!list.contains(placeOf(form.cmdPlakWisSelected)) ||
            placeOf(form.lstFindAllMaps).bottom() >= placeOf(form.txtPlakSelectedMap).top())
            return QStringLiteral("the exclusion list's parts cover each other");
    }
    return {};
}

} // namespace

class TestPasteRun : public QObject {
    Q_OBJECT
private slots:
    // Source and target are given as the window names them, with drive letters. The values in each
    // row follow the order in which the columns are added.
    void refusals_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("same folder") << "c:\\data" << 1 << "c:\\data"
                                     << "Bron en doel zijn het zelfde.";
        // An empty target means that the test chooses none at all, so the window keeps the empty
        // one it starts with.
        QTest::newRow("no target") << "c:\\data" << 1 << ""
                                   << "Geen doeldirectorie aanwezig.";
        QTest::newRow("target inside the source") << "c:\\data" << 2 << "c:\\data\\backup"
                                                  << "Doel directorie bevindt zich in bron directorie.";
        QTest::newRow("target deep inside the source") << "c:\\data" << 2 << "c:\\data\\backup\\x"
                                                       << "Doel directorie bevindt zich in bron directorie.";
        QTest::newRow("source is a drive root") << "c:\\" << 2 << "c:\\data"
                                                << "Doel directorie bevindt zich in bron directorie.";
        // The link on d: leads to c:\data, so the two paths share no text although they are one
        // folder. The next row goes one step further: d:\link\backup is really c:\data\backup.
        // Comparing the paths as written would accept both.
        QTest::newRow("target inside through a link") << "c:\\data" << 2 << "d:\\link"
                                                      << "Doel directorie bevindt zich in bron directorie.";
        QTest::newRow("target below a link into the source")
            << "c:\\data" << 2 << "d:\\link\\backup"
            << "Doel directorie bevindt zich in bron directorie.";
    }
    // A refused paste has to leave everything as it was: one message, no panel, the copy command
    // kept and the files untouched.
    void refusals() {
        QFETCH(QString, source);
        QFETCH(int, command);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        WindowFixture fixture;
        // Makes c:\data, backup and x in one go, so that each target named in the rows exists and
        // can be chosen.
        createFolder(fixture.drives.native(QStringLiteral("c:\\data\\backup\\x")));
        createFile(fixture.drives.native(QStringLiteral("c:\\data\\a.txt")), "a");
        QVERIFY(QFile::link(fixture.drives.native(QStringLiteral("c:\\data")),
                            fixture.drives.native(QStringLiteral("d:\\link"))));
        chooseSourceFolder(fixture, source);
        chooseCopyCommand(fixture, command);
        if (!target.isEmpty())
            chooseTargetFolder(fixture, target);
        // Makes sure the window really took the target; otherwise a row could be refused for
        // having no target instead of for its own reason.
        QCOMPARE(fixture.form->DoelDirectorie, target);
        // Kept to show that a refusal does not use up the copy command: both pastes below must
        // leave it unchanged.
        const auto copyModes = fixture.form->privateState().CopyMode;

        // Two refused pastes in one window. The second one shows that the first left the menu
        // usable, and the messages are cleared in between so that each paste accounts for exactly
        // one.
        for (int plakMode : {2, 1}) {
            fixture.toolkit.messages.clear();
            PasteDriver driver(fixture);
            driver.paste(plakMode);
            QCOMPARE(fixture.toolkit.messages.size(), 1);
            QCOMPARE(fixture.toolkit.messages[0].prompt, refusal(reason));
            QCOMPARE(fixture.toolkit.messages[0].title, QString());
            QCOMPARE(fixture.toolkit.messages[0].icon, host::MessageIcon::None);
            // The driver saw no state of the panel, so the refusal came before the panel opened.
            QVERIFY(driver.views.isEmpty());
            // The paste mode is stored even when the paste is refused, while the copy mode is left
            // alone.
            QCOMPARE(fixture.form->privateState().PlakMode, plakMode);
            QCOMPARE(fixture.form->privateState().CopyMode, copyModes);
            QVERIFY(!fixture.form->fraPlak->isVisible());
            QVERIFY(fixture.form->mnuPlakItem->isEnabled());
        }
        // The file is looked for at both ends: still in the source, and not in the subfolder that
        // several rows name as target.
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("c:\\data\\a.txt"))));
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("c:\\data\\backup\\a.txt"))));
    }

    // No target is chosen here either, yet the message is about the missing copy command, so that
    // check has to come before the one for an empty target.
    void refusalWithoutCopyCommand() {
        WindowFixture fixture;
        PasteDriver driver(fixture);
        driver.paste(2);
        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(fixture.toolkit.messages[0].prompt,
                 refusal(QStringLiteral("Er is niets geselecteerd om te kopiëren!")));
        QCOMPARE(fixture.toolkit.messages[0].title, QString());
        QCOMPARE(fixture.form->privateState().PlakMode, 2);
    }

    // Two empty folders are equal as well as missing. The message expected is that they are the
    // same, which fixes the order of the checks: equality first, then the empty target.
    void refusalWithBothFoldersEmpty() {
        WindowFixture fixture;
        chooseSourceFolder(fixture, QStringLiteral("c:\\"));
        chooseCopyCommand(fixture, 1);
        // Emptied directly and only after the command was chosen, so that the command itself is
        // still in force when the paste compares the folders.
        fixture.form->BronDirectorie.clear();
        PasteDriver driver(fixture);
        driver.paste(1);
        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(fixture.toolkit.messages[0].prompt,
                 refusal(QStringLiteral("Bron en doel zijn het zelfde.")));
    }

    // Whole path components count: c:\data2 is not inside c:\data. Inside the source is refused only
    // for the copy with all subfolders.
    void acceptedTargets_data() {
        // The rows for commands 1 and 3 use the same subfolder that is refused for command 2:
        // without subfolders the copy cannot run into its own output.
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("target");
        QTest::newRow("name that only begins the same") << 2 << "c:\\data2";
        QTest::newRow("sibling") << 2 << "c:\\other";
        QTest::newRow("source inside the target") << 2 << "c:\\";
        QTest::newRow("folder's files into a subfolder") << 1 << "c:\\data\\backup";
        QTest::newRow("checked files into a subfolder") << 3 << "c:\\data\\backup";
    }
    void acceptedTargets() {
        QFETCH(int, command);
        QFETCH(QString, target);
        WindowFixture fixture;
        // All the targets are made for every row, so that a row differs from the others only in
        // what it chooses.
        for (const char* folder : {"c:\\data\\backup", "c:\\data2", "c:\\other"})
            createFolder(fixture.drives.native(QString::fromLatin1(folder)));
        createFile(fixture.drives.native(QStringLiteral("c:\\data\\a.txt")), "a");
        requestCopy(fixture, QStringLiteral("c:\\data"), command, target, {QStringLiteral("a.txt")});
        const QString status = statusAfterPaste(fixture, 1);
        QVERIFY(fixture.toolkit.messages.isEmpty());
        QCOMPARE(status, copySucceeded);
        QCOMPARE(
            readFile(fixture.drives.native(target + QStringLiteral("\\a.txt").mid(target.endsWith('\\')))),
            QByteArray("a"));
    }

    void panelGoesThroughItsStates_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<QList<PanelState>>("states");
        // Only the tree copy lists folders first, so only its sequence begins with Scanning; the
        // other two commands open the panel in Ready.
        const QList<PanelState> flat{PanelState::Ready, PanelState::Running, PanelState::Finished};
        const QList<PanelState> tree{PanelState::Scanning, PanelState::Ready, PanelState::Running,
                                     PanelState::Finished};
        // The command and mode columns are filled by addRoutineRows, so they come first and the
        // lambda adds just the last value of the row.
        addRoutineRows([&](QTestData& row, int command) { row << (command == 2 ? tree : flat); });
    }
    void panelGoesThroughItsStates() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        QFETCH(QList<PanelState>, states);
        WindowFixture fixture;
        requestCopyOfTheSource(fixture, command, {QStringLiteral("a.txt")});
        frmDravelin& form = *fixture.form;
        // A marker that disappears only if the list is refilled. After the paste, row 0 is either
        // this text or the source folder.
        form.lstFindAllMaps->addText(QStringLiteral("left from before"));

        PasteDriver driver(fixture);
        QString bronPad, doelPad, kopie, plak;
        // Runs while the panel waits for Start, so the texts are taken before the panel is torn
        // down. A QVERIFY that fails in here leaves only the lambda: the test is marked as failed,
        // but the paste still runs to its end.
        driver.whenReady = [&] {
            bronPad = form.txtBronPad->text();
            doelPad = form.txtDoelPad->text();
            kopie = form.lblOpdracht[0]->text();
            plak = form.lblOpdracht[1]->text();
            // No file has been copied yet, so the current folder and the count must still be blank
            // and not show something from an earlier run.
            QVERIFY(form.lblBronMap->text().isEmpty());
            QVERIFY(form.lblFilesCopied->text().isEmpty());
            QVERIFY(!form.fraUp->isEnabled());
            QVERIFY(!form.fraDown->isEnabled());
            QVERIFY(!form.mnuCopyItem->isEnabled());
            QVERIFY(!form.mnuHelpItem->isEnabled());
            // Exit is the one menu item checked here that has to stay usable while the panel holds
            // the rest of the window.
            QVERIFY(form.mnuExitItem->isEnabled());
        };
        driver.paste(plakMode);

        QCOMPARE(driver.states(), states);
        if (command == 2)
            QCOMPARE(driver.view(PanelState::Scanning).status,
                     QStringLiteral("Bezig met het zoeken van de mappen!"));
        QCOMPARE(driver.view(PanelState::Ready).status,
                 QStringLiteral("Druk op start om te beginnen of op End om te annuleren!"));
        QCOMPARE(driver.view(PanelState::Running).status, QStringLiteral("Druk op Stop om te stoppen!"));
        QCOMPARE(driver.closingStatus, copySucceeded);
        QVERIFY(!driver.pasteMenuEnabledWhileOpen);
        QCOMPARE(bronPad, QStringLiteral("c:\\src"));
        QCOMPARE(doelPad, QStringLiteral("d:\\dst"));
        QCOMPARE(kopie, copyCaptions[command]);
        QCOMPARE(plak, pasteCaptions[plakMode]);
        // The exclusion list is refilled only for the tree copy.
        QCOMPARE(form.lstFindAllMaps->text(0),
                 command == 2 ? QStringLiteral("c:\\src") : QStringLiteral("left from before"));

        // Tear-down: the window is given back, the panel and the exclusion list's frame are hidden.
        QVERIFY(!form.fraPlak->isVisible());
        // Hidden alone is not enough: the panel must be disabled as well when the window is given
        // back.
        QVERIFY(!form.fraPlak->isEnabled());
        QVERIFY(!form.fraMapsAndSubMaps->isVisible());
        QVERIFY(form.lblBronMap->text().isEmpty());
        QVERIFY(form.lblDoelMap->text().isEmpty());
        QVERIFY(form.fraUp->isEnabled());
        QVERIFY(form.fraDown->isEnabled());
        QVERIFY(form.mnuCopyItem->isEnabled());
        QVERIFY(form.mnuPlakItem->isEnabled());
        QVERIFY(form.mnuHelpItem->isEnabled());
        QVERIFY(form.privateState().FormEnabled);
        QCOMPARE(form.ErrorCode, 0);
        QVERIFY(form.FilesCopied > 0);
        QCOMPARE(form.lblFilesCopied->text(), QString::number(form.FilesCopied));
        // Only where needed, the checked files' bar stops at the last checked row: a.txt, the second of
        // four (.hidden, a.txt, b.txt, empty).
        const int lastPassDone = command == 3 && plakMode == 2 ? 2 : 4;
        // Multiplying first keeps the whole-number division exact enough: with a maximum of 100
        // and 2 rows of 4 this is 200 / 4 = 50, while 2 / 4 worked out first would give 0.
        QCOMPARE(form.pgbPlakFiles->value(), form.pgbPlakFiles->maximum() * lastPassDone / 4);
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    // Every wait of the panel blocks until the next event, the run's too: the copy goes on beside the
    // window, and no loop keeps a core busy. Only the scan's start turns the loop once without waiting,
    // so the panel shows its state before the scan begins.
    void panelWaitsBlockUntilTheNextEvent() {
        // The same fixture with the recording toolkit in place of the usual one; the file system
        // needs no script here.
        BasicWindowFixture<host::ScriptedFileSystem, WaitRecordingToolkit> window;
        makeFiles(window.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(window.drives.native(QStringLiteral("d:\\dst")));
        // Recording starts at this line. It has to come before the paste, or there would be no
        // calls to judge.
        window.toolkit.form = window.form.get();
        requestCopy(window, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\dst"));

        PasteDriver(window).paste(1);

        // Sorts the calls by panel state and keeps their order within each state, because in
        // Scanning the first call is judged differently from the rest.
        QMap<PanelState, QList<bool>> waitsByState;
        for (const WaitRecordingToolkit::Call& call : window.toolkit.calls)
            waitsByState[call.state].append(call.waits);
        const QList<bool> scanning = waitsByState.value(PanelState::Scanning);
        QVERIFY(!scanning.isEmpty());
        QCOMPARE(scanning.first(), false);
        QVERIFY(!scanning.mid(1).contains(false));
        for (const PanelState state : {PanelState::Ready, PanelState::Running, PanelState::Finished}) {
            // An empty list contains no false either, so without this check a state that never
            // waited at all would pass the next one.
            QVERIFY2(!waitsByState.value(state).isEmpty(), qPrintable(stateName(state)));
            QVERIFY2(!waitsByState.value(state).contains(false), qPrintable(stateName(state)));
        }
    }

    void endInReadyCopiesNothing() {
        WindowFixture fixture;
        requestCopyOfTheSource(fixture, 2);
        PasteDriver driver(fixture);
        driver.endWhenReady = true;
        // Opens the exclusion list, so that the check below that its frame is hidden tests the
        // closing of the panel and not merely the frame's starting state.
        driver.whenReady = [&] { clickButton(fixture.form->cmdExcludeDirs); };
        driver.paste(1);
        QCOMPARE(driver.states(), (QList<PanelState>{PanelState::Scanning, PanelState::Ready}));
        // Neither a file nor a folder may appear: the tree was already listed, but folders are
        // created only once Start has been pressed.
        QCOMPARE(fixture.fs.copies, 0);
        QVERIFY(foldersPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).isEmpty());
        QVERIFY(!fixture.form->fraPlak->isVisible());
        QVERIFY(!fixture.form->fraMapsAndSubMaps->isVisible());
        QVERIFY(fixture.form->fraUp->isEnabled());
    }

    // The same copy can be pasted again, with the other mode.
    void copyCommandServesSeveralPastes() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\one")));
        createFolder(fixture.drives.native(QStringLiteral("d:\\two")));
        requestCopy(fixture, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\one"));
        PasteDriver(fixture).paste(1);
        // Only the target changes. The source and the command are not chosen again, so the second
        // paste works solely from what the first one left in place.
        chooseTargetFolder(fixture, QStringLiteral("d:\\two"));
        PasteDriver(fixture).paste(2);
        const QStringList source = filesPicture(fixture.drives.native(QStringLiteral("c:\\src")));
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\one"))), source);
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\two"))), source);
    }

    // Each of the six routines, chosen from the menus, copies exactly its files with their contents
    // and times.
    void sixRoutinesCopyTheirFiles_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<QStringList>("expected");
        const QStringList folder{".hidden", "a.txt", "b.txt", "empty"};
        const QStringList checked{"a.txt", "empty"};
        // Indexed by command: 4 files for the folder, .hidden among them, all 7 for the tree, and
        // the 2 checked ones. The mode makes no difference, because the target starts out empty
        // and every file is therefore needed.
        const QStringList expected[] = {{}, folder, sourceFiles, checked};
        addRoutineRows([&](QTestData& row, int command) { row << expected[command]; });
    }
    void sixRoutinesCopyTheirFiles() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        QFETCH(QStringList, expected);
        WindowFixture fixture;
        requestCopyOfTheSource(fixture, command, {QStringLiteral("a.txt"), QStringLiteral("empty")});

        QCOMPARE(statusAfterPaste(fixture, plakMode), copySucceeded);
        // The expected picture is taken from the source itself and cut down to the expected names,
        // so a file too many in the target fails the comparison just as a missing one does.
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))),
                 only(filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))), expected));
        QCOMPARE(fixture.form->FilesCopied, expected.size());
        QCOMPARE(fixture.form->lblFilesCopied->text(), QString::number(expected.size()));
    }

    // Stop lets the file being copied finish and copies no later one.
    void stopDuringTheRun_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        addRoutineRows();
    }
    void stopDuringTheRun() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        WindowFixture fixture;
        requestCopyOfTheSource(fixture, command,
                               {QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("empty")});
        // The job is held after its first copy until the click has been handled.
        Gate gate;
        QString stoppedAfter;
        fixture.fs.afterCopy = [&](const QString&, const QString& target) {
            // Only the first copy records its target and waits at the gate. If a later copy were
            // to happen, it would pass straight through and be caught by the counts below.
            if (stoppedAfter.isEmpty()) {
                stoppedAfter = target;
                gate.pass();
            }
        };
        PasteDriver driver(fixture);
        bool clicked = false;
        // Called again and again during the run. The first call after the job is held posts the
        // click; later calls open the gate once the window has taken note of Stop. Opening it
        // right after posting could let the job begin the next file before the click was handled.
        driver.whileRunning = [&] {
            if (gate.reached() && !clicked) {
                clicked = true;
                postClick(fixture.form->cmdPlakStop);
            } else if (fixture.form->privateState().StopPressed) {
                gate.open();
            }
        };
        driver.paste(plakMode);

        QCOMPARE(driver.closingStatus, QStringLiteral("Het kopiëren is afgebroken!"));
        QCOMPARE(fixture.fs.copies, 1);
        QCOMPARE(fixture.form->FilesCopied, 1);
        const QStringList copied = names(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))));
        QCOMPARE(copied.size(), 1);
        // The file in the target has to be the one the job was held at, not just any single file.
        QVERIFY(stoppedAfter.endsWith(copied[0]));
        // For the tree too, the run was stopped in its first folder, so no subfolder may have been
        // created yet.
        QVERIFY(foldersPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).isEmpty());
    }

    // A target file that cannot be written ends the run with the error over four lines and the file it
    // concerns on the last: read-only, or a disk that fills up while it is written (a small file system
    // of its own, mounted as root can). The files before it stay copied, the target keeps its old
    // content, no half-written file is left.
    void failureShowsTheErrorAndItsFile_data() {
        QTest::addColumn<bool>("readOnlyTarget");
        QTest::addColumn<int>("number");
        QTest::newRow("read-only target file") << true << host::errors::PermissionDenied;
        QTest::newRow("disk full") << false << host::errors::DiskFull;
    }
    void failureShowsTheErrorAndItsFile() {
        QFETCH(bool, readOnlyTarget);
        QFETCH(int, number);
        WindowFixture fixture;
        // Declared after the fixture and so destroyed before it: the small disk sits on a folder
        // of the fixture's drives and has to go before that folder does.
        std::optional<SmallFileSystem> full;
        if (!readOnlyTarget) {
            // The disk is mounted before the old b.txt is written into the folder; mounted later
            // it would cover that file. It holds 64 KiB, while the new b.txt is 256 KiB and cannot
            // fit.
            full.emplace(fixture.drives.native(QStringLiteral("d:\\dst")), "64k");
            if (!full->mounted())
                QSKIP(qPrintable(full->whyNot()));
        }
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        // One file before b.txt in the order of copying and one after it. A count of 1 at the end
        // then shows both that the first was kept and that the run did not go on to c.txt.
        makeFiles(source, {"a.txt", "c.txt"});
        // Larger than the whole small disk.
        createFile(source + QStringLiteral("/b.txt"), QByteArray(qsizetype{256} * 1024, 'b'),
                   QDateTime::fromSecsSinceEpoch(1500000000));
        const QString blocked = fixture.drives.native(QStringLiteral("d:\\dst\\b.txt"));
        createFile(blocked, "old b", QDateTime::fromSecsSinceEpoch(1000000000));
        if (readOnlyTarget)
            QVERIFY(::chmod(QFile::encodeName(blocked).constData(), 0444) == 0);
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\dst"));

        const QString status = statusAfterPaste(fixture, 1);

        QCOMPARE(lines(status), failureLines(number, QStringLiteral("d:\\dst\\b.txt")));
        QCOMPARE(fixture.form->ErrorCode, number);
        QCOMPARE(readFile(blocked), QByteArray("old b"));
        // Hidden and system entries are listed as well, so that a temporary file left by the
        // failed copy would show up here.
        QCOMPARE(QDir(fixture.drives.native(QStringLiteral("d:\\dst")))
                     .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"a.txt", "b.txt"}));
        QCOMPARE(fixture.form->FilesCopied, 1);
        QVERIFY(fixture.form->fraUp->isEnabled());
    }

    // What the target cannot hold is all found before anything is written. With no list to mark (the
    // folder's own files, the checked files) the refusal stays: the status gives the first, what exactly
    // is wrong with it, how many more there are and each of them on a line, a name with a backslash
    // drawn as the lists draw it; the panel shows the count, the folders and the target drive's figures
    // as after any run.
    void problemsFoundBeforeTheRunAreListed_data() {
        QTest::addColumn<int>("command");
        QTest::newRow("the folder's files") << 1;
        QTest::newRow("the checked files") << 3;
    }
    void problemsFoundBeforeTheRunAreListed() {
        QFETCH(int, command);
        WindowFixture fixture;
        const QStringList names{"a.txt", "a\\b.txt", "plan:1.txt", "plan:2.txt", "FAQ", "faq"};
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), names);
        host::TargetFolderTraits fat;
        fat.foldsNames = true;
        fat.windowsNames = true;
        fixture.fs.claimedTraits = fat;
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"),
                    command == 3
                        ? QStringList{"a.txt", "plan:1.txt", "plan:2.txt", "FAQ", "faq", "a\uF05Cb.txt"}
                        : QStringList{});
        PasteDriver driver(fixture);
        QStringList shown;
        driver.whenFinished = [&] {
            const frmDravelin& form = *fixture.form;
            shown =
                QStringList{form.lblFilesCopied->text(), form.lblBronMap->text(), form.lblDoelMap->text()};
            QVERIFY(!form.lblBytesMax->text().isEmpty());
            QVERIFY(!form.lblBytesFree->text().isEmpty());
        };
        driver.paste(1);

        QStringList expected = failureLines(host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\a∖b.txt"));
        expected[3] += QStringLiteral(": een backslash (\\)");
        expected << QStringLiteral("en nog 3")
                 << QStringLiteral(
                        "d:\\dst\\FAQ en d:\\dst\\faq — Hoofdletters tellen niet op het doelstation: "
                        "deze twee bestanden worden één")
                 << QStringLiteral(
                        "d:\\dst\\plan:1.txt — Deze naam kan niet op het doelstation: een dubbele punt (:)")
                 << QStringLiteral(
                        "d:\\dst\\plan:2.txt — Deze naam kan niet op het doelstation: een dubbele punt (:)");
        QCOMPARE(lines(driver.closingStatus), expected);
        QCOMPARE(shown, (QStringList{"0", "c:\\src\\", "d:\\dst\\"}));
        QCOMPARE(fixture.form->FilesCopied, 0);
        QVERIFY(QDir(fixture.drives.native(QStringLiteral("d:\\dst"))).isEmpty());
    }

    // The status box shows the whole status from its first line, without a scroll: it grows while it
    // holds more lines than it has room for, and the buttons under it and the exclusion list under the
    // panel move down, the list giving some of its height where the window has no more room; nothing
    // covers anything. A status of one line keeps the box's drawn height.
    void statusShowsWhole_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("a refusal of the folder's files") << 1 << 8;
        QTest::newRow("a tree before Start, the exclusion list shown") << 2 << 9;
    }
    void statusShowsWhole() {
        QFETCH(int, command);
        QFETCH(int, lineCount);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")),
                  {"a.txt", "b:1", "b:2", "b:3", "sub/b:4", "sub/b:5", "sub/deeper/b:6", "sub/deeper/b:7",
                   "zz/b:8"});
        host::TargetFolderTraits fat;
        fat.windowsNames = true;
        fixture.fs.claimedTraits = fat;
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"));
        const frmDravelin& form = *fixture.form;
        const QPlainTextEdit& box = *form.txtPlakStatus;
        const int drawnHeight = box.height();
        int shownHeight = 0;
        int shownLines = 0;
        QString hidden = QStringLiteral("not looked at");
        const auto look = [&] {
            shownHeight = box.height();
            shownLines = box.document()->blockCount();
            hidden = whatHidesTheStatus(form);
        };
        PasteDriver driver(fixture);
        if (command == 2)
            driver.whenReady = look;
        else
            driver.whenFinished = look;
        driver.paste(1);

        QCOMPARE(shownLines, lineCount);
        QCOMPARE(hidden, QString());
        QVERIFY(shownHeight > drawnHeight);
        QCOMPARE(box.toolTip(), box.toPlainText());
        if (command == 1)
            QCOMPARE(driver.view(PanelState::Ready).status.count(QLatin1Char('\n')), 0);
    }

    // Nothing is said before the copies are on the disk: every run ends with one flush, a write-back
    // error is an error of the run, and an error met before it stays the one shown.
    void flushBeforeTheEnd_data() {
        QTest::addColumn<int>("copyError");
        QTest::addColumn<int>("flushError");
        QTest::addColumn<QStringList>("status");
        // The second row expects a failure without a path, since a write-back error is not tied to
        // one file. The third row has both errors and expects the copy's own, with its file.
        const QString failing = QStringLiteral("d:\\dst\\b.txt");
        QTest::newRow("flushed") << 0 << 0 << QStringList{copySucceeded};
        QTest::newRow("write-back fails")
            << 0 << host::errors::WriteBackFailed << failureLines(host::errors::WriteBackFailed);
        QTest::newRow("an earlier error stays") << host::errors::DiskFull << host::errors::WriteBackFailed
                                                << failureLines(host::errors::DiskFull, failing);
    }
    void flushBeforeTheEnd() {
        QFETCH(int, copyError);
        QFETCH(int, flushError);
        QFETCH(QStringList, status);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt", "b.txt"});
        if (copyError != 0)
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\b.txt"), copyError);
        // Zero means that the flush succeeds, as in the first row.
        fixture.fs.failingFlush = flushError;
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\dst"));
        QCOMPARE(lines(statusAfterPaste(fixture, 1)), status);
        // Also holds for the row whose copy failed: the run is flushed once even then, because
        // a.txt was written before the error.
        QCOMPARE(fixture.fs.flushes, 1);
    }

    // A tree that cannot be listed whole is not copied at all; only End remains.
    void failedScanCopiesNothing() {
        WindowFixture fixture;
        requestCopyOfTheSource(fixture, 2);
        // The deepest folder fails, after c:\src and sub could be read. Even so, nothing of the
        // part already listed may be copied.
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\src\\sub\\deeper"),
                                         host::errors::PermissionDenied);
        PasteDriver driver(fixture);
        driver.paste(1);
        // Ready never comes, so there is no moment at which Start could be pressed.
        QCOMPARE(driver.states(), (QList<PanelState>{PanelState::Scanning, PanelState::ScanFailed}));
        QCOMPARE(lines(driver.closingStatus),
                 failureLines(host::errors::PermissionDenied, QStringLiteral("c:\\src\\sub\\deeper")));
        QCOMPARE(fixture.fs.copies, 0);
        QVERIFY(foldersPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).isEmpty());
        QVERIFY(!fixture.form->fraPlak->isVisible());
        QVERIFY(fixture.form->fraUp->isEnabled());
    }

    // Marks made in the exclusion list while the panel waits leave those folders created and empty.
    void marksLeaveFoldersEmpty() {
        WindowFixture fixture;
        requestCopyOfTheSource(fixture, 2);
        PasteDriver driver(fixture);
        driver.whenReady = [&] {
            frmDravelin& form = *fixture.form;
            // The list has to be opened first: the click below is aimed at a place in it, which a
            // person could not reach while its frame is hidden.
            clickButton(form.cmdExcludeDirs);
            QVERIFY(form.fraMapsAndSubMaps->isVisible());
            const int sub = form.lstFindAllMaps->row(QStringLiteral("c:\\src\\sub"));
            QVERIFY(sub >= 0);
            const QRect place = form.lstFindAllMaps->visualRect(form.lstFindAllMaps->model()->index(sub, 0));
            // Makes sub the current row without changing any selection, so that whatever gets
            // marked is the work of the click alone.
            form.lstFindAllMaps->setCurrentRow(sub, QItemSelectionModel::NoUpdate);
            // Item views receive the mouse on their viewport, and visualRect gives its place in
            // the viewport's coordinates, so the click goes there and not to the list itself.
            QTest::mouseClick(form.lstFindAllMaps->viewport(), Qt::RightButton, {}, place.center());
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        QCOMPARE(names(filesPicture(target)), (QStringList{".hidden", "a.txt", "b.txt", "empty"}));
        // One right click on sub is enough to leave sub/deeper empty as well: d.txt is absent from
        // the files above, although that folder was never clicked.
        QCOMPARE(foldersPicture(target), (QStringList{"sub", "sub/deeper"}));
    }

    // The panel shows source and target whole, however long; 255 characters bound only what a person
    // types into the source box, and a long path can still be shortened there.
    void panelShowsLongPathsWhole() {
        WindowFixture fixture;
        QString longName;
        // Four parts are needed because a single name is commonly limited to 255 characters;
        // together they take the path past that length while each name remains valid.
        for (int part = 0; part < 4; ++part)
            longName +=
                QStringLiteral("\\a_folder_with_a_name_long_enough_to_matter_%1_xxxxxxxxxxxxxxxxxxxxxxxxxxxx")
                    .arg(part);
        const QString source = QStringLiteral("c:") + longName;
        const QString target = QStringLiteral("d:") + longName;
        QVERIFY(source.size() > 255);
        makeFiles(fixture.drives.native(source), {"a.txt"});
        createFolder(fixture.drives.native(target));
        requestCopy(fixture, source, 1, target);
        frmDravelin& form = *fixture.form;

        PasteDriver driver(fixture);
        // The boxes are all this test looks at, so it ends the panel in Ready and copies nothing.
        driver.endWhenReady = true;
        QString bronPad, doelPad, shortened, typed;
        driver.whenReady = [&] {
            bronPad = form.txtBronPad->text();
            doelPad = form.txtDoelPad->text();
            form.txtBronPad->setFocus();
            // Puts the cursor at the end, so that Backspace removes the last character. The text
            // is still over the limit after that, and the edit must not cut it down to 255.
            QTest::keyClick(form.txtBronPad, Qt::Key_End);
            QTest::keyClick(form.txtBronPad, Qt::Key_Backspace);
            shortened = form.txtBronPad->text();
            form.txtBronPad->selectAll();
            // With everything selected, the first key replaces the long path. Of the 300
            // characters typed, 255 are accepted and the other 45 are dropped.
            QTest::keyClicks(form.txtBronPad, QString(300, QLatin1Char('x')));
            typed = form.txtBronPad->text();
        };
        driver.paste(1);
        QCOMPARE(bronPad, source);
        QCOMPARE(doelPad, target);
        QCOMPARE(shortened, source.chopped(1));
        QCOMPARE(typed, QString(255, QLatin1Char('x')));
    }

    // After End the lower list shows the target folder as it is now: the files just copied beside
    // those that were there.
    void endShowsTheTargetsFiles() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt", "b.txt", "c.txt"});
        createFile(fixture.drives.native(QStringLiteral("d:\\dst\\old.txt")), "old");
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\dst"));
        // Just old.txt: the list was filled when the target was chosen. The four rows after the
        // paste can therefore come only from a refresh.
        QCOMPARE(fixture.form->lvwFilesDown->rowCount(), 1);
        QCOMPARE(statusAfterPaste(fixture, 1), copySucceeded);
        QStringList shown;
        for (int row = 0; row < fixture.form->lvwFilesDown->rowCount(); ++row)
            shown.append(fixture.form->lvwFilesDown->text(row, 0));
        QCOMPARE(shown, (QStringList{"a.txt", "b.txt", "c.txt", "old.txt"}));
    }

    // The refresh of the lower list meets a target folder that has gone: a beep, and the window is
    // given back.
    void failingRefreshAfterThePasteBeeps() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt"});
        createFile(fixture.drives.native(QStringLiteral("d:\\dst\\old.txt")), "old");
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\dst"));
        PasteDriver driver(fixture);
        // The folder is removed after the last copy but before the panel closes, so the copy
        // itself succeeds and the refresh is the first to find it gone.
        driver.whenFinished = [&] {
            QDir(fixture.drives.native(QStringLiteral("d:\\dst"))).removeRecursively();
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);
        // The failed refresh does not turn the run into a failure: the status stays that of a
        // successful copy, and the single beep is the sign of it.
        QCOMPARE(fixture.toolkit.beeps, 1);
        QVERIFY(!fixture.form->fraPlak->isVisible());
        QVERIFY(fixture.form->fraUp->isEnabled());
        QVERIFY(fixture.form->mnuPlakItem->isEnabled());
    }
};

// Supplies the main function with a Qt application object, which must exist before any window is
// made. The include after it brings in the meta-object code that a Q_OBJECT class defined in a
// source file needs.
QTEST_MAIN(TestPasteRun)
#include "tst_pasteRun.moc"
