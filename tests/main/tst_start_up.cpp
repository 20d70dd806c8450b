
/*
 * Checks what the window holds once its start-up has run: drive lists, folder panes, labels, menus
 * and messages. Cases with ordinary drives let the fixture start the window at once. Cases that
 * need special drives build it with Start::WhenCalled, change the fake file system and only then
 * call start(), because a change made later would not be met by the start-up. One case shows a
 * window of its own to prove that the start-up runs without being called.
 */
#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "panes/texts.h"
#include "support/Printing.h"
#include "support/WindowFixture.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTest>

using namespace testing;

namespace {

// Rows are taken from top to bottom, so comparing two results also compares the order of the
// lists.
QStringList entries(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts.append(list->item(i)->text());
    return texts;
}

QStringList entries(const controls::DriveList& drives) {
    QStringList texts;
    for (int i = 0; i < drives.listCount(); ++i)
        texts.append(drives.list(i));
    return texts;
}

} // namespace

class TestStartUp : public QObject {
    Q_OBJECT
private slots:
    void stateAfterStartUp() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        const DravelinPrivateState& state = form.privateState();

        QVERIFY(!state.Loading);
        // The line feed comes first, the reverse of the usual Windows order, and the comparison
        // depends on it.
        QCOMPARE(state.LineBreak.text(), QStringLiteral("\n\r"));
        QCOMPARE(state.ForbiddenChars, QStringLiteral("\\/:?\"<>|"));
        QCOMPARE(state.ForbiddenChars.size(), 8);
        // With the asterisk left out, the default pattern *.* contains none of the forbidden
        // characters.
        QVERIFY(!state.ForbiddenChars.contains(QLatin1Char('*')));
        QCOMPARE(state.DefaultPattern, QStringLiteral("*.*"));
        QCOMPARE(form.txtExtensieUp->text(), QStringLiteral("*.*"));
        // The upper drive is held in lower case and the lower one in upper case. QString
        // comparison tells the two apart, so changing the case of either breaks this test.
        QCOMPARE(state.DriveUp.text(), QStringLiteral("c"));
        QCOMPARE(state.LastPathUp, QStringLiteral("C:\\"));
        QCOMPARE(state.DriveDown.text(), QStringLiteral("C"));
        QCOMPARE(state.LastPathDown, QStringLiteral("C:\\"));

        // Both panes at the root of drive C, its entry marked.
        QCOMPARE(form.dirUp->path(), QStringLiteral("c:\\"));
        QCOMPARE(form.dirDown->path(), QStringLiteral("c:\\"));
        QCOMPARE(form.lstDrivesUp->currentRow(), 0);
        QCOMPARE(form.lstDrivesDown->currentRow(), 0);

        // Nothing chosen yet.
        QCOMPARE(form.BronDirectorie, QString());
        QCOMPARE(form.DoelDirectorie, QString());
        QCOMPARE(form.lblPathUp->text(), QString());
        QCOMPARE(form.lblPathDown->text(), QString());
        QCOMPARE(form.lvwFilesUp->rowCount(), 0);
        QCOMPARE(form.lvwFilesDown->rowCount(), 0);

        // Menus: "Plakken" waits for a copy command.
        QVERIFY(form.mnuCopyItem->isEnabled());
        QVERIFY(!form.mnuPlakItem->isEnabled());
        // A menu and its entry in the menu bar are separate objects, and the bar draws the entry,
        // so both are checked.
        QVERIFY(!form.mnuPlakItem->menuAction()->isEnabled());
        QVERIFY(form.mnuHelpItem->isEnabled());
        QVERIFY(form.mnuExitItem->isEnabled());
        // isHidden() reads the panel's own state; !isVisible() would also be true if just the
        // window around it were not shown.
        QVERIFY(form.fraPlak->isHidden());
        QVERIFY(form.fraMapsAndSubMaps->isHidden());

        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    void bothDriveListsHoldTheHostDrivesInOrder() {
        WindowFixture fixture(QStringLiteral("cdeg"));
        frmDravelin& form = *fixture.form;
        const QStringList expected = entries(form.drvUp);
        QCOMPARE(expected.size(), 4);
        QCOMPARE(entries(form.lstDrivesUp), expected);
        QCOMPARE(entries(form.lstDrivesDown), expected);
        // Only the first character of each entry is compared, so an entry may carry more text
        // after its letter. The gap between e and g shows that rows follow the list and not the
        // alphabet.
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(expected[i].at(0), QStringLiteral("cdeg").at(i));
    }

    void firstColumnIsThreeQuartersOfTheView() {
        WindowFixture fixture;
        // The division comes first and drops its remainder: a view 403 pixels wide gives 100 * 3 =
        // 300, while 403 * 3 / 4 would give 302.
        for (const controls::FileListView* view : {fixture.form->lvwFilesUp, fixture.form->lvwFilesDown})
            QCOMPARE(view->columnWidth(0), view->width() / 4 * 3);
    }

    void spaceLabelsShowDriveC() {
        WindowFixture prepared(Start::WhenCalled);
        // The two sizes differ widely, so a total shown in the place of the free space would be
        // noticed.
        prepared.fs.fixedSpace = host::DriveSpace{80'000'000'000, 1'536'512};
        prepared.start();
        frmDravelin& form = *prepared.form;
        // The expected figures come from panes::kilobyteText too, so this case checks which number
        // lands in which label, not how a number is written.
        const QString max =
            QStringLiteral("Max ") + panes::kilobyteText(80'000'000'000) + QStringLiteral(" Kb");
        const QString free = QStringLiteral("Free ") + panes::kilobyteText(1'536'512) + QStringLiteral(" Kb");
        QCOMPARE(form.lblDiskSpaceTotalUp->text(), max);
        QCOMPARE(form.lblDiskSpaceFreeUp->text(), free);
        QCOMPARE(form.lblDiskSpaceTotalDown->text(), max);
        QCOMPARE(form.lblDiskSpaceFreeDown->text(), free);
        QCOMPARE(form.privateState().DrivePath, form.drvUp.list(0)); // the lower list's entry, measured last
    }

    // The window runs its start-up by itself when it is first shown, and only once.
    void startUpRunsOnceWhenShown() {
        // Made by hand on the fixture's services: what is tested is how showing it runs the start-up.
        WindowFixture services(Start::WhenCalled);
        // Declared after the services it is given, the window is destroyed before them.
        frmDravelin form(services.fs, services.toolkit, services.clock, services.desktop);
        QCOMPARE(form.lstDrivesUp->count(), 0);
        form.show();
        // The start-up need not be finished when show() returns, so this line keeps handling
        // events until the three drives are listed or the time runs out.
        QTRY_COMPARE(form.lstDrivesUp->count(), 3);
        // The direct call and the second showing each give the start-up a chance to run again. The
        // short wait below lets queued events run, so that a late second filling could still be
        // seen in the counts.
        form.Form_Activate();
        form.hide();
        form.show();
        QTest::qWait(10);
        QCOMPARE(form.lstDrivesUp->count(), 3);
        QCOMPARE(form.lstDrivesDown->count(), 3);
    }

    // A machine without a usable drive C: the user hears about c:\ once, and both panes start at the
    // first drive that can be shown.
    void driveCUnavailable_data() {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<bool>("cUnreadable");
        // The row counts all listed drives, readable or not: in "cde" drive D is row 1 and E row
        // 2, while in "de" drive D moves up to row 0.
        QTest::addColumn<int>("markedRow");
        QTest::addColumn<QString>("startRoot");
        QTest::newRow("no drive C at all") << "de" << false << 0 << "d:\\";
        QTest::newRow("drive C listed but unreadable") << "cde" << true << 1 << "d:\\";
        QTest::newRow("drives C and D unreadable") << "cde" << true << 2 << "e:\\";
    }
    void driveCUnavailable() {
        QFETCH(QString, letters);
        QFETCH(bool, cUnreadable);
        QFETCH(int, markedRow);
        QFETCH(QString, startRoot);
        WindowFixture prepared(letters, Start::WhenCalled);
        if (cUnreadable)
            for (const char* path : {"c:\\", "C:\\"})
                prepared.fs.failingFolders.insert(QString::fromLatin1(path), 71);
        if (startRoot == QStringLiteral("e:\\"))
            prepared.fs.failingFolders.insert(QStringLiteral("d:\\"), 71);
        prepared.start();
        frmDravelin& form = *prepared.form;

        // One message serves both panes, and a failing drive D adds none of its own.
        QCOMPARE(prepared.toolkit.messages.size(), 1);
        QCOMPARE(prepared.toolkit.messages[0].prompt,
                 QStringLiteral("Het station c:\\ is niet beschikbaar!"));
        QCOMPARE(prepared.toolkit.messages[0].title, QStringLiteral("Zelvarin"));
        QCOMPARE(prepared.toolkit.messages[0].icon, host::MessageIcon::None);
        QCOMPARE(form.dirUp->path(), startRoot);
        QCOMPARE(form.dirDown->path(), startRoot);
        QCOMPARE(form.lstDrivesUp->currentRow(), markedRow);
        QCOMPARE(form.lstDrivesDown->currentRow(), markedRow);
        // The prefix would also match "Max ? Kb", so this tells that the label was filled, not
        // that the drive was measured.
        QVERIFY(form.lblDiskSpaceTotalUp->text().startsWith(QStringLiteral("Max ")));
        QVERIFY(!form.privateState().Loading);
        QVERIFY(form.mnuCopyItem->isEnabled());
    }

    void noDriveCanBeShown() {
        WindowFixture prepared(Start::WhenCalled);
        for (const char* path : {"c:\\", "C:\\", "d:\\", "e:\\"})
            prepared.fs.failingFolders.insert(QString::fromLatin1(path), 71);
        prepared.start();
        frmDravelin& form = *prepared.form;
        QCOMPARE(prepared.toolkit.messages.size(), 1);
        QCOMPARE(prepared.toolkit.messages[0].prompt,
                 QStringLiteral("Het station c:\\ is niet beschikbaar!"));
        QCOMPARE(form.dirUp->count(), 0);
        QCOMPARE(form.dirDown->count(), 0);
        // Loading must be cleared on this path too, although neither pane found a folder to show.
        QVERIFY(!form.privateState().Loading);
        QCOMPARE(form.txtExtensieUp->text(), QStringLiteral("*.*"));
    }

    // A drive that cannot be measured leaves its figures unknown; the program goes on.
    void spaceQueryFailsAtStartUp() {
        WindowFixture prepared(Start::WhenCalled);
        prepared.fs.failingSpaceDrives.insert(QLatin1Char('c'));
        prepared.start();
        frmDravelin& form = *prepared.form;
        QCOMPARE(form.lblDiskSpaceTotalUp->text(), QStringLiteral("Max ? Kb"));
        QCOMPARE(form.lblDiskSpaceFreeUp->text(), QStringLiteral("Free ? Kb"));
        QCOMPARE(form.lblDiskSpaceTotalDown->text(), QStringLiteral("Max ? Kb"));
        QCOMPARE(form.lblDiskSpaceFreeDown->text(), QStringLiteral("Free ? Kb"));
        QCOMPARE(prepared.toolkit.messages.size(), 0);
        QVERIFY(!form.privateState().Loading);
        QCOMPARE(form.dirUp->path(), QStringLiteral("c:\\"));
    }
};

QTEST_MAIN(TestStartUp)
#include "tst_start_up.moc"
