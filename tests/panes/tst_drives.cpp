#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "panes/drive_steps.h"
#include "panes/texts.h"
#include "support/PaneSteps.h"
#include "support/PasteRuns.h"
#include "support/Printing.h"
#include "support/WindowFixture.h"

#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTest>

#include <stdexcept>

using namespace testing;

namespace {

// The controls of one pane, so that each case runs in both.
struct Pane {
    QListWidget* drives;
    controls::DirListBox* folders;
    QLabel* total;
    QLabel* free;
};

Pane pane(frmDravelin& form, bool upper) {
    if (upper)
        return {form.lstDrivesUp, form.dirUp, form.lblDiskSpaceTotalUp, form.lblDiskSpaceFreeUp};
    return {form.lstDrivesDown, form.dirDown, form.lblDiskSpaceTotalDown, form.lblDiskSpaceFreeDown};
}

QStringList entries(const QListWidget* list) {
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts.append(list->item(row)->text());
    return texts;
}

QStringList hiddenEntries(const controls::DriveList& drives) {
    QStringList texts;
    for (int i = 0; i < drives.listCount(); ++i)
        texts.append(drives.list(i));
    return texts;
}

void addPanes() {
    QTest::addColumn<bool>("upper");
    QTest::newRow("upper pane") << true;
    QTest::newRow("lower pane") << false;
}

} // namespace

class TestDrives : public QObject {
    Q_OBJECT
private slots:
    void clickOtherDrive_data() { addPanes(); }
    void clickOtherDrive() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("e:\\foto")));
        createFolder(fixture.drives.native(QStringLiteral("c:\\data")));
        Pane p = pane(*fixture.form, upper);
        p.folders->setPath(QStringLiteral("c:\\data"));

        clickEntry(p.drives, 2);
        QCOMPARE(p.folders->path(), QStringLiteral("e:\\"));
        QCOMPARE(p.folders->list(0), QStringLiteral("e:\\foto"));
        QCOMPARE(p.drives->currentRow(), 2);
        const DravelinPrivateState& state = fixture.form->privateState();
        QCOMPARE(upper ? state.DriveUp.text() : state.DriveDown.text(), QStringLiteral("e"));
        QCOMPARE(upper ? state.LastPathUp : state.LastPathDown, QStringLiteral("c:\\data"));
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(fixture.toolkit.beeps, 0);
        // A drive change moves only the folder list.
        QCOMPARE(fixture.form->BronDirectorie, QString());
        QCOMPARE(fixture.form->DoelDirectorie, QString());
    }

    void clickSameDriveGoesToItsRoot_data() { addPanes(); }
    void clickSameDriveGoesToItsRoot() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("c:\\data\\sub")));
        Pane p = pane(*fixture.form, upper);
        p.folders->setPath(QStringLiteral("c:\\data\\sub"));
        clickEntry(p.drives, 0);
        QCOMPARE(p.folders->path(), QStringLiteral("c:\\"));
        QCOMPARE(p.drives->currentRow(), 0);
    }

    // A drive that cannot be read is named in a message. A fault of the program is no unreachable drive:
    // it reaches the caller. (The handler is called as the click calls it: a fault must not unwind
    // through Qt's own event handling.)
    void onlyFileSystemFailuresNameTheStation_data() { addPanesAndFaults(); }
    void onlyFileSystemFailuresNameTheStation() {
        QFETCH(bool, upper);
        QFETCH(bool, programFault);
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        Pane p = pane(form, upper);
        failReading(fixture.fs, QStringLiteral("e:\\"), programFault);
        p.drives->setCurrentRow(2);
        const auto click = [&] { upper ? form.lstDrivesUp_Click() : form.lstDrivesDown_Click(); };
        if (programFault)
            QVERIFY_THROWS_EXCEPTION(std::logic_error, click());
        else
            click();
        QCOMPARE(fixture.toolkit.messages.size(), programFault ? 0 : 1);
        QCOMPARE(fixture.toolkit.beeps, 0);
        QCOMPARE(p.folders->path(), QStringLiteral("c:\\"));
    }

    // An unreachable drive: back to the earlier folder, its drive marked again, the station named, and
    // the figures of the drive marked again.
    void unreachableDriveFallsBack_data() { addPanes(); }
    void unreachableDriveFallsBack() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("d:\\work")));
        fixture.fs.failingFolders.insert(QStringLiteral("e:\\"), 71);
        fixture.fs.failingSpaceDrives.insert(QLatin1Char('e'));
        Pane p = pane(*fixture.form, upper);
        clickEntry(p.drives, 1);
        p.folders->setPath(QStringLiteral("d:\\work"));

        clickEntry(p.drives, 2);
        QCOMPARE(p.folders->path(), QStringLiteral("d:\\work"));
        QCOMPARE(p.drives->currentRow(), 1);
        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(fixture.toolkit.messages[0].prompt, QStringLiteral("Het station e:\\ is niet beschikbaar!"));
        QCOMPARE(fixture.toolkit.messages[0].title, QStringLiteral("Zelvarin"));
        QCOMPARE(fixture.toolkit.messages[0].icon, host::MessageIcon::None);
        QCOMPARE(fixture.toolkit.beeps, 0);
        // The figures are drive d's, which can be measured; drive e's could not.
        QVERIFY(p.total->text() != QStringLiteral("Max ? Kb"));
        QVERIFY(p.free->text() != QStringLiteral("Free ? Kb"));
    }

    // When the way back fails as well: one beep, no message, the clicked entry stays marked and the
    // figures keep their text.
    void wayBackFailsToo_data() { addPanes(); }
    void wayBackFailsToo() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("d:\\work")));
        Pane p = pane(*fixture.form, upper);
        p.folders->setPath(QStringLiteral("d:\\work"));
        const QString totalBefore = p.total->text();
        fixture.fs.failingFolders.insert(QStringLiteral("e:\\"), 71);
        fixture.fs.failingFolders.insert(QStringLiteral("d:\\work"), 76);
        fixture.fs.fixedSpace = host::DriveSpace{1024, 1024};

        clickEntry(p.drives, 2);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(p.drives->currentRow(), 2);
        QCOMPARE(p.total->text(), totalBefore);
    }

    void spaceQueryFailsAfterDriveChange_data() { addPanes(); }
    void spaceQueryFailsAfterDriveChange() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        fixture.fs.failingSpaceDrives.insert(QLatin1Char('e'));
        Pane p = pane(*fixture.form, upper);
        Pane other = pane(*fixture.form, !upper);
        clickEntry(p.drives, 2);
        QCOMPARE(p.folders->path(), QStringLiteral("e:\\"));
        QCOMPARE(p.total->text(), QStringLiteral("Max ? Kb"));
        QCOMPARE(p.free->text(), QStringLiteral("Free ? Kb"));
        QVERIFY(other.total->text() != QStringLiteral("Max ? Kb"));
        QCOMPARE(fixture.toolkit.beeps, 0);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // Walking the list with the keyboard is a click on the entry reached: the folder list moves to the
    // drive and the figures follow. Keys that leave the mark where it is change nothing.
    void keyboardChangeIsAClick_data() {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("shown");
        QTest::newRow("upper pane, arrow down") << true << int(Qt::Key_Down) << "d:\\";
        QTest::newRow("lower pane, arrow down") << false << int(Qt::Key_Down) << "d:\\";
        QTest::newRow("upper pane, end") << true << int(Qt::Key_End) << "e:\\";
        QTest::newRow("lower pane, arrow up at the top") << false << int(Qt::Key_Up) << "c:\\data";
    }
    void keyboardChangeIsAClick() {
        QFETCH(bool, upper);
        QFETCH(int, key);
        QFETCH(QString, shown);
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("c:\\data")));
        fixture.fs.failingSpaceDrives = {QLatin1Char('d'), QLatin1Char('e')};
        Pane p = pane(*fixture.form, upper);
        p.folders->setPath(QStringLiteral("c:\\data"));
        const QString totalBefore = p.total->text();

        p.drives->setFocus();
        QTest::keyClick(p.drives, Qt::Key(key));
        QCOMPARE(p.folders->path(), shown);
        const bool moved = shown != QStringLiteral("c:\\data");
        QCOMPARE(p.drives->currentRow(), moved ? shown.at(0).unicode() - u'c' : 0);
        QCOMPARE(p.total->text(), moved ? QStringLiteral("Max ? Kb") : totalBefore);
        QCOMPARE(fixture.toolkit.beeps, 0);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // Only the left button marks a drive; the right and middle buttons leave the mark and the pane.
    void otherButtonsDoNotMoveTheMark_data() {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<Qt::MouseButton>("button");
        QTest::newRow("upper pane, right") << true << Qt::RightButton;
        QTest::newRow("lower pane, right") << false << Qt::RightButton;
        QTest::newRow("lower pane, middle") << false << Qt::MiddleButton;
    }
    void otherButtonsDoNotMoveTheMark() {
        QFETCH(bool, upper);
        QFETCH(Qt::MouseButton, button);
        WindowFixture fixture;
        Pane p = pane(*fixture.form, upper);
        // A left click on drive d first, so that the list has an entry pressed before.
        clickEntry(p.drives, 1);
        QCOMPARE(p.folders->path(), QStringLiteral("d:\\"));
        p.folders->setPath(QStringLiteral("d:\\"));
        fixture.fs.failingSpaceDrives = {QLatin1Char('d'), QLatin1Char('e')};

        for (const int row : {2, 1}) {
            QListWidgetItem* entry = p.drives->item(row);
            QTest::mouseClick(p.drives->viewport(), button, {}, p.drives->visualItemRect(entry).center());
            QTest::mouseDClick(p.drives->viewport(), button, {}, p.drives->visualItemRect(entry).center());
        }
        QCOMPARE(p.drives->currentRow(), 1);
        QCOMPARE(p.folders->path(), QStringLiteral("d:\\"));
        QVERIFY(p.total->text() != QStringLiteral("Max ? Kb")); // no Click ran
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    void figuresFollowTheMarkedDrives() {
        WindowFixture fixture;
        fixture.fs.fixedSpace = host::DriveSpace{3LL << 40, 1536}; // 3 TiB: no 32-bit limit
        clickEntry(fixture.form->lstDrivesDown, 1);
        QCOMPARE(fixture.form->lblDiskSpaceTotalUp->text(),
                 QStringLiteral("Max ") + panes::kilobyteText(3LL << 40) + QStringLiteral(" Kb"));
        QCOMPARE(fixture.form->lblDiskSpaceFreeDown->text(),
                 QStringLiteral("Free ") + panes::kilobyteText(1536) + QStringLiteral(" Kb"));
        QCOMPARE(fixture.form->privateState().DrivePath, fixture.form->drvDown.list(1));
    }

    // The drive lists follow the mounts while the program runs. A new drive shows in both lists with
    // the first free letter, and every other drive keeps its letter; a drive that goes away leaves
    // both lists, and its letter is the next new drive's.
    void listsFollowTheMounts() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        const QStringList atStart = entries(form.lstDrivesUp);
        QCOMPARE(atStart.size(), 3);
        clickEntry(form.lstDrivesDown, 1);
        QCOMPARE(form.dirDown->path(), QStringLiteral("d:\\"));

        const QString stick = fixture.drives.mountDrive(QStringLiteral("stick"));
        const QStringList withStick =
            atStart + QStringList{QStringLiteral("f: [") + stick + QLatin1Char(']')};
        QTRY_COMPARE_WITH_TIMEOUT(entries(form.lstDrivesUp), withStick, 1000);
        QCOMPARE(entries(form.lstDrivesDown), withStick);
        QCOMPARE(hiddenEntries(form.drvUp), withStick);
        QCOMPARE(hiddenEntries(form.drvDown), withStick);
        // Each pane stays where it was, its drive marked.
        QCOMPARE(form.dirUp->path(), QStringLiteral("c:\\"));
        QCOMPARE(form.lstDrivesUp->currentRow(), 0);
        QCOMPARE(form.dirDown->path(), QStringLiteral("d:\\"));
        QCOMPARE(form.lstDrivesDown->currentRow(), 1);

        // The new drive is a drive like any other.
        createFolder(stick + QStringLiteral("/foto"));
        clickEntry(form.lstDrivesUp, 3);
        QCOMPARE(form.dirUp->path(), QStringLiteral("f:\\"));
        QCOMPARE(form.dirUp->list(0), QStringLiteral("f:\\foto"));

        // e goes, which no pane shows: f keeps its letter, and the next drive takes e.
        fixture.drives.unmountDrive(QLatin1Char('e'));
        const QStringList withoutE{atStart[0], atStart[1], withStick[3]};
        QTRY_COMPARE_WITH_TIMEOUT(entries(form.lstDrivesUp), withoutE, 1000);
        QCOMPARE(entries(form.lstDrivesDown), withoutE);
        QCOMPARE(hiddenEntries(form.drvDown), withoutE);
        QCOMPARE(form.dirUp->path(), QStringLiteral("f:\\"));
        QCOMPARE(form.lstDrivesUp->currentRow(), 2);
        QCOMPARE(form.lstDrivesDown->currentRow(), 1);
        const QString camera = fixture.drives.mountDrive(QStringLiteral("camera"));
        QTRY_COMPARE_WITH_TIMEOUT(entries(form.lstDrivesDown),
                                  (QStringList{atStart[0], atStart[1], "e: [" + camera + "]", withStick[3]}),
                                  1000);
        QCOMPARE(form.lstDrivesUp->currentRow(), 3);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    // A pane that shows a drive that goes away goes back to c:\, as a failed drive change does: the
    // folder list at c:\, the c entry marked, the figures written again; no message. The other pane
    // stays where it is.
    void vanishedDriveSendsThePaneToC_data() { addPanes(); }
    void vanishedDriveSendsThePaneToC() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        createFolder(fixture.drives.native(QStringLiteral("e:\\foto\\jan")));
        fixture.fs.failingSpaceDrives.insert(QLatin1Char('e'));
        Pane p = pane(form, upper);
        Pane other = pane(form, !upper);
        clickEntry(other.drives, 1);
        clickEntry(p.drives, 2);
        p.folders->setPath(QStringLiteral("e:\\foto\\jan"));
        QCOMPARE(p.total->text(), QStringLiteral("Max ? Kb"));
        const QString otherTotal = other.total->text();
        const QStringList atStart = entries(p.drives);

        fixture.drives.unmountDrive(QLatin1Char('e'));
        QTRY_COMPARE_WITH_TIMEOUT(entries(p.drives).size(), 2, 1000);
        QCOMPARE(entries(p.drives), atStart.mid(0, 2));
        QCOMPARE(entries(other.drives), atStart.mid(0, 2));
        QCOMPARE(p.folders->path(), QStringLiteral("c:\\"));
        QCOMPARE(p.drives->currentRow(), 0);
        QCOMPARE(upper ? form.privateState().DriveUp.text() : form.privateState().DriveDown.text(),
                 QStringLiteral("c"));
        QVERIFY(p.total->text() != QStringLiteral("Max ? Kb"));
        QVERIFY(p.free->text() != QStringLiteral("Free ? Kb"));
        QCOMPARE(p.total->text(), pane(form, true).total->text()); // both now on c
        QCOMPARE(other.folders->path(), QStringLiteral("d:\\"));
        QCOMPARE(other.drives->currentRow(), 1);
        QCOMPARE(other.total->text(), otherTotal);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    // A chosen folder on a drive that goes away is chosen no more: when the next drive takes the
    // letter, a paste must not write to it or read from it. The other pane's choice stays.
    void vanishedDriveForgetsItsChosenFolder_data() {
        QTest::addColumn<bool>("sourceGoes");
        QTest::addColumn<QString>("reason");
        QTest::newRow("source") << true << "Er is niets geselecteerd om te kopiëren!";
        QTest::newRow("target") << false << "Geen doeldirectorie aanwezig.";
    }
    void vanishedDriveForgetsItsChosenFolder() {
        QFETCH(bool, sourceGoes);
        QFETCH(QString, reason);
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\a.txt")), "from c");
        createFile(fixture.drives.native(QStringLiteral("e:\\foto\\b.jpg")), "from e");
        createFolder(fixture.drives.native(QStringLiteral("d:\\doel")));
        const QString source = sourceGoes ? QStringLiteral("e:\\foto") : QStringLiteral("c:\\src");
        const QString target = sourceGoes ? QStringLiteral("d:\\doel") : QStringLiteral("e:\\foto");
        requestCopy(fixture, source, 1, target);

        fixture.drives.unmountDrive(QLatin1Char('e'));
        const QString stick = fixture.drives.mountDrive(QStringLiteral("stick"));
        createFile(stick + QStringLiteral("/foto/b.jpg"), "stick's own");
        QTRY_COMPARE_WITH_TIMEOUT(entries(form.lstDrivesUp).value(2), "e: [" + stick + "]", 1000);
        QCOMPARE(sourceGoes ? form.BronDirectorie : form.DoelDirectorie, QString());
        QCOMPARE(sourceGoes ? form.lblPathUp->text() : form.lblPathDown->text(), QString());
        QCOMPARE(sourceGoes ? form.DoelDirectorie : form.BronDirectorie, sourceGoes ? target : source);
        QCOMPARE(sourceGoes ? form.lvwFilesUp->rowCount() : form.lvwFilesDown->rowCount(), 0);

        PasteDriver driver(fixture);
        driver.paste(1);
        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(fixture.toolkit.messages[0].prompt,
                 QStringLiteral("Kopie opdracht geweigerd!\n\r") + reason);
        QVERIFY(driver.views.isEmpty());
        QCOMPARE(readFile(stick + QStringLiteral("/foto/b.jpg")), QByteArray("stick's own"));
        QVERIFY(!QFile::exists(fixture.drives.native(QStringLiteral("d:\\doel\\b.jpg"))));
        QVERIFY(!QFile::exists(stick + QStringLiteral("/foto/a.txt")));
    }

    // While the paste panel is up the lists stay as they are; End shows the drives as they are then.
    void mountsDuringAPasteShowAfterEnd() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\a.txt")), "a");
        requestCopy(fixture, QStringLiteral("c:\\src"), 1, QStringLiteral("d:\\"));
        clickEntry(form.lstDrivesUp, 2);
        QCOMPARE(form.dirUp->path(), QStringLiteral("e:\\"));
        const QStringList atStart = entries(form.lstDrivesUp);
        const int lowerMark = form.lstDrivesDown->currentRow();

        PasteDriver driver(fixture);
        QString stick;
        driver.whenReady = [&] {
            stick = fixture.drives.mountDrive(QStringLiteral("stick"));
            fixture.drives.unmountDrive(QLatin1Char('e'));
        };
        QStringList upperWhileRunning;
        QStringList lowerWhileRunning;
        QString folderWhileRunning;
        driver.whenFinished = [&] {
            // Long enough for the word of the change to have come.
            QTest::qWait(100);
            upperWhileRunning = entries(form.lstDrivesUp);
            lowerWhileRunning = entries(form.lstDrivesDown);
            folderWhileRunning = form.dirUp->path();
        };
        driver.paste(1);
        QCOMPARE(driver.closingStatus, QStringLiteral("De kopieopdracht is uitgevoerd!"));
        QCOMPARE(upperWhileRunning, atStart);
        QCOMPARE(lowerWhileRunning, atStart);
        QCOMPARE(folderWhileRunning, QStringLiteral("e:\\"));

        // At End, without waiting: e gone, the stick under e, the upper pane back at c:\.
        const QStringList afterEnd{atStart[0], atStart[1], "e: [" + stick + "]"};
        QCOMPARE(entries(form.lstDrivesUp), afterEnd);
        QCOMPARE(entries(form.lstDrivesDown), afterEnd);
        QCOMPARE(form.dirUp->path(), QStringLiteral("c:\\"));
        QCOMPARE(form.lstDrivesUp->currentRow(), 0);
        QCOMPARE(form.dirDown->path(), QStringLiteral("d:\\"));
        QCOMPARE(form.lstDrivesDown->currentRow(), lowerMark);
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\a.txt"))), QByteArray("a"));
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // A drive that reports no size cannot be measured, as one whose query fails: "?", not "0 Kb".
    void driveWithoutSizeShowsQuestionMarks() {
        WindowFixture fixture;
        fixture.fs.fixedSpace = host::DriveSpace{0, 0, false};
        clickEntry(fixture.form->lstDrivesDown, 1);
        for (const bool upper : {true, false}) {
            const Pane p = pane(*fixture.form, upper);
            QCOMPARE(p.total->text(), QStringLiteral("Max ? Kb"));
            QCOMPARE(p.free->text(), QStringLiteral("Free ? Kb"));
        }
        QCOMPARE(fixture.toolkit.beeps, 0);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // The marking compares first letters in lower case and takes the first match in list order.
    void marking_data() {
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("marked");
        const QStringList drives{"c: [/]", "D: [/media/usb]", "d: [/mnt/d]", "e: [/mnt/e]"};
        QTest::newRow("lower-case key") << drives << 4 << "c" << 0;
        QTest::newRow("capital key, path") << drives << 4 << "C:\\" << 0;
        QTest::newRow("capital in the entry") << drives << 4 << "d:\\work" << 1;
        QTest::newRow("first of two with the same letter") << drives << 4 << "D" << 1;
        QTest::newRow("no match keeps the selection") << drives << 4 << "x" << 3;
        QTest::newRow("only the counted entries") << drives << 3 << "e" << 3;
    }
    void marking() {
        QFETCH(QStringList, entries);
        QFETCH(int, count);
        QFETCH(QString, key);
        QFETCH(int, marked);
        QListWidget list;
        list.addItems(entries);
        list.setCurrentRow(3);
        panes::markDriveEntry(list, count, key);
        QCOMPARE(list.currentRow(), marked);
    }
};

QTEST_MAIN(TestDrives)
#include "tst_drives.moc"
