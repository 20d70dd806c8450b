/*
 * Checks when a copy command is accepted and what it leaves behind, by driving a whole window on
 * temporary drives. A test chooses a source folder, checks rows where needed, then gives command
 * 1, 2 or 3. It then reads the outcome from the recorded messages and beeps, the paste menu item
 * and the four CopyMode flags. The source has to come first, because without one the commands are
 * refused with a message.
 */
#include "controls/FileListView.h"
#include "support/PasteDriver.h"
#include "support/Printing.h"

#include <QLabel>
#include <QMenu>
#include <QTest>

using namespace testing;

namespace {

// Three files in c:\src, shown in the upper list.
void chooseSourceWithFiles(WindowFixture& fixture) {
    // The files are made before the folder is chosen, because the choice is what fills the upper
    // list.
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
        createFile(fixture.drives.native(QStringLiteral("c:\\src\\") + QLatin1String(name)), "x");
    chooseSourceFolder(fixture, QStringLiteral("c:\\src"));
}

// A source with files, or the root of drive c, whose list is empty.
void chooseSource(WindowFixture& fixture, bool withFiles) {
    if (withFiles)
        chooseSourceWithFiles(fixture);
    else
        chooseSourceFolder(fixture, QStringLiteral("c:\\"));
}

// The expected CopyMode with one flag set: onlyMode(2) gives false, false, true, false. The index
// must lie between 0 and 3, as the array access is not checked.
std::array<bool, 4> onlyMode(int index) {
    std::array<bool, 4> modes{};
    modes[static_cast<std::size_t>(index)] = true;
    return modes;
}

} // namespace

class TestCopyCommand : public QObject {
    Q_OBJECT
private slots:
    void noSourceFolderShowsMessage_data() {
        QTest::addColumn<int>("index");
        QTest::newRow("the folder") << 1;
        QTest::newRow("folder and subfolders") << 2;
        QTest::newRow("checked files") << 3;
    }
    void noSourceFolderShowsMessage() {
        QFETCH(int, index);
        WindowFixture fixture;
        chooseCopyCommand(fixture, index);
        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(fixture.toolkit.messages[0].prompt,
                 QStringLiteral("Selecteer boven eerst een pad met de rechtermuisknop!"));
        QCOMPARE(fixture.toolkit.messages[0].title, QStringLiteral("Zelvarin"));
        QCOMPARE(fixture.toolkit.messages[0].icon, host::MessageIcon::None);
        QVERIFY(!fixture.form->mnuPlakItem->isEnabled());
        // A refused command sets no flag at all. The extra parentheses keep the comma in the array
        // type from splitting the macro's arguments.
        QCOMPARE(fixture.form->privateState().CopyMode, (std::array<bool, 4>{}));
    }

    void folderCommandsAcceptedWhateverTheList_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("the folder, empty list") << 1 << false;
        QTest::newRow("the folder, unchecked rows") << 1 << true;
        QTest::newRow("subfolders, empty list") << 2 << false;
        QTest::newRow("subfolders, unchecked rows") << 2 << true;
    }
    void folderCommandsAcceptedWhateverTheList() {
        QFETCH(int, index);
        QFETCH(bool, withFiles);
        WindowFixture fixture;
        chooseSource(fixture, withFiles);
        // Makes sure a source really was chosen, so that acceptance below depends only on the
        // state of the list.
        QVERIFY(!fixture.form->lblPathUp->text().isEmpty());
        chooseCopyCommand(fixture, index);
        QVERIFY(fixture.toolkit.messages.isEmpty());
        QCOMPARE(fixture.toolkit.beeps, 0);
        QVERIFY(fixture.form->mnuPlakItem->isEnabled());
        QCOMPARE(fixture.form->privateState().CopyMode, onlyMode(index));
    }

    void checkedFilesAcceptedWithAnyOneRowChecked_data() {
        QTest::addColumn<QString>("checked");
        QTest::newRow("first") << "a.txt";
        QTest::newRow("in between") << "b.txt";
        QTest::newRow("last") << "c.txt";
    }
    void checkedFilesAcceptedWithAnyOneRowChecked() {
        QFETCH(QString, checked);
        WindowFixture fixture;
        chooseSourceWithFiles(fixture);
        // With exactly three rows shown, the data rows really stand for the first, the middle and
        // the last one.
        QCOMPARE(fixture.form->lvwFilesUp->rowCount(), 3);
        checkUpperRows(fixture, {checked});
        chooseCopyCommand(fixture, 3);
        QCOMPARE(fixture.toolkit.beeps, 0);
        QVERIFY(fixture.form->mnuPlakItem->isEnabled());
        QCOMPARE(fixture.form->privateState().CopyMode, onlyMode(3));
    }

    void checkedFilesWithoutCheckBeepsAndKeepsEarlierCommand_data() {
        QTest::addColumn<bool>("withFiles");
        QTest::newRow("no row checked") << true;
        QTest::newRow("empty list") << false;
    }
    void checkedFilesWithoutCheckBeepsAndKeepsEarlierCommand() {
        QFETCH(bool, withFiles);
        WindowFixture fixture;
        chooseSource(fixture, withFiles);

        // With no earlier command, the refusal is one beep without a message, and paste stays
        // disabled.
        chooseCopyCommand(fixture, 3);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QVERIFY(fixture.toolkit.messages.isEmpty());
        QVERIFY(!fixture.form->mnuPlakItem->isEnabled());

        // Command 1 is accepted even with an empty list, then command 3 is refused again. The
        // beeps go from 1 to 2, while paste stays enabled and the flags still name command 1.
        chooseCopyCommand(fixture, 1);
        chooseCopyCommand(fixture, 3);
        QCOMPARE(fixture.toolkit.beeps, 2);
        QVERIFY(fixture.form->mnuPlakItem->isEnabled());
        QCOMPARE(fixture.form->privateState().CopyMode, onlyMode(1));
    }

    void laterCommandReplacesEarlier() {
        WindowFixture fixture;
        chooseSourceWithFiles(fixture);
        chooseCopyCommand(fixture, 1);
        chooseCopyCommand(fixture, 2);
        // All four flags are compared, so a flag left over from command 1 would fail here.
        QCOMPARE(fixture.form->privateState().CopyMode, onlyMode(2));
        // Without a checked row command 3 would only beep and leave command 2 in force.
        checkUpperRows(fixture, {QStringLiteral("b.txt")});
        chooseCopyCommand(fixture, 3);
        QCOMPARE(fixture.form->privateState().CopyMode, onlyMode(3));
    }
};

// The tests show real widgets, so they need the full application object that this main creates.
QTEST_MAIN(TestCopyCommand)
#include "tst_copyCommand.moc"
