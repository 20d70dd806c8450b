/*
 * Drives the search side of the window's upper pane through simulated clicks and checks what the
 * user would then see: messages, beeps, the chosen folder, the listed rows and their marks. Tests
 * that need files first have a small source folder built and listed by a right press, which fills
 * the list whatever the attribute boxes say. They then set pattern, boxes or highlight, click a
 * button, and compare the form with the fixture's records of messages, beeps and pumps. The setup
 * order matters, because a changed pattern or box reaches the list only through a later search or
 * right press.
 */
#include "controls/DirListBox.h"
#include "controls/FileListView.h"
#include "support/PaneSteps.h"
#include "support/Printing.h"
#include "support/WindowFixture.h"
#include "support/WindowTestAccess.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace testing;

// Registers the enum with Qt's meta-type system, which the data columns, QFETCH and
// QVariant::value rely on to carry check states.
Q_DECLARE_METATYPE(Qt::CheckState)

namespace {

// c:\src with a plain, a hidden and a read-only file; the upper pane lists it.
void chooseSource(WindowFixture& fixture) {
    // The files must exist before the right press below, which reads the folder. They are listed
    // as .hidden.txt, plain.txt, readonly.txt, so row 1 is the plain file, and tests depend on
    // that order.
    createFile(fixture.drives.native(QStringLiteral("c:\\src\\plain.txt")), "p");
    createFile(fixture.drives.native(QStringLiteral("c:\\src\\.hidden.txt")), "h");
    const QString readOnly = fixture.drives.native(QStringLiteral("c:\\src\\readonly.txt"));
    createFile(readOnly, "r");
    // Write permission is dropped only after the content has been written. The absence of a write
    // bit is what makes this the read-only file.
    QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    // An empty folder beside the source, for tests that search somewhere other than c:\src.
    createFolder(fixture.drives.native(QStringLiteral("c:\\other")));
    fixture.form->dirUp->setPath(QStringLiteral("c:\\src"));
    pressOn(fixture.form->dirUp, Qt::RightButton);
}

// Builds the whole expected message around the one character it must name. The separator is line
// feed then carriage return, and the comparison is exact, so the order counts. For the pattern
// c:*.* the second line reads "Teken: :", and three separators follow it, leaving two empty lines
// before the list of forbidden characters.
QString refusal(QChar c) {
    const QString lb = QStringLiteral("\n\r");
    return QStringLiteral("Er is een verboden caracter aanwezig") + lb + QStringLiteral("Teken: ") + c + lb +
           lb + lb + QStringLiteral("Verboden caracters zijn:") + lb + QStringLiteral("\\/:?\"<>|");
}

} // namespace

class TestFilter : public QObject {
    Q_OBJECT
private slots:
    // A forbidden character refuses the search and leaves everything as it was.
    void forbiddenCharacterRefused_data() {
        QTest::addColumn<QString>("pattern");
        // A string of exactly one character: the test reads it with at(0), so an empty value here
        // would break it.
        QTest::addColumn<QString>("named");
        QTest::newRow("backslash") << "a\\b"
                                   << "\\";
        QTest::newRow("slash") << "*/x"
                               << "/";
        // The asterisks in this pattern are allowed; only the colon causes the refusal.
        QTest::newRow("colon") << "c:*.*"
                               << ":";
        QTest::newRow("question mark") << "file?.txt"
                                       << "?";
        QTest::newRow("double quote") << "\"*.txt\""
                                      << "\"";
        QTest::newRow("less-than") << "<a"
                                   << "<";
        QTest::newRow("greater-than") << "a>"
                                      << ">";
        QTest::newRow("bar") << "*.txt|*.doc"
                             << "|";
        QTest::newRow("colon before bar") << "a:b|c"
                                          << ":";
        // The character named is the first one met in the pattern, not the first in the message's
        // list. That list has the colon before the bar, yet a|b:c must name the bar. The row above
        // alone could not tell the two orders apart.
        QTest::newRow("bar before colon") << "a|b:c"
                                          << "|";
    }
    void forbiddenCharacterRefused() {
        QFETCH(QString, pattern);
        QFETCH(QString, named);
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        // A mark on plain.txt acts as a witness: a refill clears marks, so a list rebuilt with the
        // same names would still be noticed.
        form.lvwFilesUp->setChecked(1, true);
        QVERIFY(highlight(form.dirUp, QStringLiteral("c:\\")));
        const QStringList rowsBefore = columnTexts(form.lvwFilesUp, 0);
        const QString patternBefore = form.filUp.pattern();

        form.txtExtensieUp->setText(pattern);
        QTest::mouseClick(form.cmdZoekUp, Qt::LeftButton);

        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(fixture.toolkit.messages[0].prompt, refusal(named.at(0)));
        QCOMPARE(fixture.toolkit.messages[0].title, QStringLiteral("Zelvarin"));
        QCOMPARE(fixture.toolkit.messages[0].icon, host::MessageIcon::None);
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.lblPathUp->text(), QStringLiteral(" c:\\src"));
        QCOMPARE(form.filUp.pattern(), patternBefore);
        QCOMPARE(columnTexts(form.lvwFilesUp, 0), rowsBefore);
        QCOMPARE(form.lvwFilesUp->model()->index(1, 0).data(Qt::CheckStateRole).value<Qt::CheckState>(),
                 Qt::Checked);
    }

    // Patterns without forbidden characters pass; the highlighted folder becomes the source.
    void acceptedPatterns_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QStringList>("listed");
        QTest::newRow("start-up pattern") << "*.*" << QStringList{"plain.txt"};
        // Passes the character check but matches nothing, because plain.txt has no 4 in its name.
        // The result is an empty list without a message.
        QTest::newRow("letters, digits, dots, asterisks") << "pl4in*.*" << QStringList{};
        QTest::newRow("prefix") << "pla*" << QStringList{"plain.txt"};
        QTest::newRow("empty pattern lists every name") << "" << QStringList{"plain.txt"};
    }
    void acceptedPatterns() {
        QFETCH(QString, pattern);
        QFETCH(QStringList, listed);
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        // Needed because a search with all boxes clear lists nothing, whatever the pattern. With
        // this box alone, the hidden and read-only files stay out.
        form.chkFileBoxUp[0]->setCheckState(Qt::Checked); // archive: the plain file
        // Moves the list up to the root, so that c:\src is merely highlighted. If the search took
        // the current folder instead, the source would become c:\.
        form.dirUp->setPath(QStringLiteral("c:\\"));
        QVERIFY(highlight(form.dirUp, QStringLiteral("c:\\src")));
        form.txtExtensieUp->setText(pattern);
        QTest::mouseClick(form.cmdZoekUp, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(form.filUp.pattern(), pattern);
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.lblPathUp->text(), QStringLiteral(" c:\\src"));
        QCOMPARE(columnTexts(form.lvwFilesUp, 0), listed);
    }

    // The five boxes set the switches; a grey box counts as on.
    void attributeSwitches_data() {
        // Each list holds five states in the order of the chkFileBoxUp indexes: archive, hidden,
        // normal, read only, system.
        QTest::addColumn<QList<Qt::CheckState>>("boxes");
        QTest::addColumn<QStringList>("listed");
        const Qt::CheckState o = Qt::Unchecked, x = Qt::Checked, g = Qt::PartiallyChecked;
        QTest::newRow("all clear, as after start-up")
            << QList<Qt::CheckState>{o, o, o, o, o} << QStringList{};
        QTest::newRow("archive") << QList<Qt::CheckState>{x, o, o, o, o} << QStringList{"plain.txt"};
        QTest::newRow("normal") << QList<Qt::CheckState>{o, o, x, o, o} << QStringList{"plain.txt"};
        QTest::newRow("read only") << QList<Qt::CheckState>{o, o, o, x, o} << QStringList{"readonly.txt"};
        QTest::newRow("grey read only")
            << QList<Qt::CheckState>{o, o, o, g, o} << QStringList{"readonly.txt"};
        // Switches add up: archive alone gives only plain.txt, and hidden adds .hidden.txt. The
        // read-only file still needs its own box.
        QTest::newRow("archive and hidden")
            << QList<Qt::CheckState>{x, x, o, o, o} << QStringList{".hidden.txt", "plain.txt"};
        QTest::newRow("system alone") << QList<Qt::CheckState>{o, o, o, o, x} << QStringList{};
        QTest::newRow("all five") << QList<Qt::CheckState>{x, x, x, x, x}
                                  << QStringList{".hidden.txt", "plain.txt", "readonly.txt"};
    }
    void attributeSwitches() {
        QFETCH(QList<Qt::CheckState>, boxes);
        QFETCH(QStringList, listed);
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        for (int i = 0; i < 5; ++i)
            form.chkFileBoxUp[i]->setCheckState(boxes[i]);
        // Before this click the list holds the three rows of the right press, so an empty result
        // shows that the search really refilled it.
        QTest::mouseClick(form.cmdZoekUp, Qt::LeftButton);
        QCOMPARE(columnTexts(form.lvwFilesUp, 0), listed);
        // Must keep the same order as the boxes, since the loop below pairs the two by index.
        const controls::FileAttribute attributes[] = {
            controls::FileAttribute::Archive, controls::FileAttribute::Hidden,
            controls::FileAttribute::Normal, controls::FileAttribute::ReadOnly,
            controls::FileAttribute::System};
        for (int i = 0; i < 5; ++i)
            QCOMPARE(form.filUp.switchOn(attributes[i]), boxes[i] != Qt::Unchecked);
    }

    void searchWithoutHighlightUsesCurrentFolder() {
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        form.dirUp->setPath(QStringLiteral("c:\\other"));
        // Removes the highlight, leaving the list's current folder as the only candidate. That
        // folder is empty, so the three rows listed earlier must disappear.
        form.dirUp->setCurrentRow(-1);
        QTest::mouseClick(form.cmdZoekUp, Qt::LeftButton);
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\other"));
        QCOMPARE(form.lblPathUp->text(), QStringLiteral(" c:\\other"));
        QCOMPARE(form.lvwFilesUp->rowCount(), 0);
    }

    void searchOfUnreadableFolderBeeps() {
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        form.dirUp->setPath(QStringLiteral("c:\\"));
        QVERIFY(highlight(form.dirUp, QStringLiteral("c:\\other")));
        // The failure is planted after the highlight is set, so it is the search that runs into it
        // and not the preparation.
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\other"), 76);
        QTest::mouseClick(form.cmdZoekUp, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // An attribute button toggles its box: checked or grey becomes clear, clear becomes checked.
    void attributeButtonToggles_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<Qt::CheckState>("start");
        QTest::addColumn<Qt::CheckState>("afterOne");
        QTest::addColumn<Qt::CheckState>("afterTwo");
        QTest::newRow("archive, clear") << 0 << Qt::Unchecked << Qt::Checked << Qt::Unchecked;
        QTest::newRow("hidden, checked") << 1 << Qt::Checked << Qt::Unchecked << Qt::Checked;
        // Grey does not come back: the first press clears the box and the second checks it, so two
        // presses do not restore the start state as they do for clear or checked.
        QTest::newRow("normal, grey") << 2 << Qt::PartiallyChecked << Qt::Unchecked << Qt::Checked;
        QTest::newRow("read only, clear") << 3 << Qt::Unchecked << Qt::Checked << Qt::Unchecked;
        QTest::newRow("system, grey") << 4 << Qt::PartiallyChecked << Qt::Unchecked << Qt::Checked;
    }
    void attributeButtonToggles() {
        QFETCH(int, index);
        QFETCH(Qt::CheckState, start);
        QFETCH(Qt::CheckState, afterOne);
        QFETCH(Qt::CheckState, afterTwo);
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        form.chkFileBoxUp[index]->setCheckState(start);
        QTest::mouseClick(form.cmdFileBoxUp[index], Qt::LeftButton);
        QCOMPARE(form.chkFileBoxUp[index]->checkState(), afterOne);
        QTest::mouseClick(form.cmdFileBoxUp[index], Qt::LeftButton);
        QCOMPARE(form.chkFileBoxUp[index]->checkState(), afterTwo);
        // The other boxes and the list stay as they were.
        for (int i = 0; i < 5; ++i)
            if (i != index)
                QCOMPARE(form.chkFileBoxUp[i]->checkState(), Qt::Unchecked);
        // Three rows are still those of the right press. Had a button started a search, the list
        // would have shrunk; with all boxes clear it would be empty.
        QCOMPARE(form.lvwFilesUp->rowCount(), 3);
    }

    void attributeButtonDuringStartUpDoesNothing() {
        WindowFixture fixture;
        // Raises the start-up flag by hand on a finished window. Without it, this same press would
        // check the box.
        WindowTestAccess::writableState(*fixture.form).Loading = true;
        QTest::mouseClick(fixture.form->cmdFileBoxUp[1], Qt::LeftButton);
        QCOMPARE(fixture.form->chkFileBoxUp[1]->checkState(), Qt::Unchecked);
    }

    void clickOnTheBoxItselfToggles() {
        WindowFixture fixture;
        QTest::mouseClick(fixture.form->chkFileBoxUp[3], Qt::LeftButton);
        QCOMPARE(fixture.form->chkFileBoxUp[3]->checkState(), Qt::Checked);
        QTest::mouseClick(fixture.form->chkFileBoxUp[3], Qt::LeftButton);
        QCOMPARE(fixture.form->chkFileBoxUp[3]->checkState(), Qt::Unchecked);
    }

    void selectAllAndClearAll() {
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        // Taken after the setup, so only pumps caused by the buttons are counted.
        const int pumpsBefore = fixture.toolkit.pumps;
        QTest::mouseClick(form.cmdSelectAllUp, Qt::LeftButton);
        QCOMPARE(checkStates(form.lvwFilesUp),
                 (QList<Qt::CheckState>{Qt::Checked, Qt::Checked, Qt::Checked}));
        QCOMPARE(fixture.toolkit.pumps - pumpsBefore, 3);

        QTest::mouseClick(form.cmdUnSelectAllUp, Qt::LeftButton);
        QCOMPARE(checkStates(form.lvwFilesUp),
                 (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
        // Still measured from the first baseline: selecting pumped once per row, 3 in all, and
        // clearing added none.
        QCOMPARE(fixture.toolkit.pumps - pumpsBefore, 3);
    }

    void selectAllOnEmptyListDoesNotPump() {
        WindowFixture fixture;
        QTest::mouseClick(fixture.form->cmdSelectAllUp, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.pumps, 0);
    }

    // A refill during select all's pumps leaves fewer rows: it stops at the last one that exists.
    void selectAllStopsWhenRowsVanish() {
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        bool refilled = false;
        fixture.toolkit.onPump = [&] {
            if (refilled)
                return;
            // Set before the refill, so that any further pump returns at once and does not refill
            // again.
            refilled = true;
            form.txtExtensieUp->setText(QStringLiteral("plain*"));
            pressOn(form.dirUp, Qt::RightButton);
        };
        QTest::mouseClick(form.cmdSelectAllUp, Qt::LeftButton);
        QCOMPARE(columnTexts(form.lvwFilesUp, 0), QStringList{"plain.txt"});
        QCOMPARE(fixture.toolkit.pumps, 1);
        // Row 0 was handled before the single pump, and the refill then replaced three rows with
        // one. Row 1 no longer exists, so the loop ends, and the new row 0 keeps its clear box.
        QCOMPARE(checkStates(form.lvwFilesUp), QList<Qt::CheckState>{Qt::Unchecked});
    }

    void searchAfterSelectAllClearsMarks() {
        WindowFixture fixture;
        chooseSource(fixture);
        frmDravelin& form = *fixture.form;
        // With all five boxes on, the search lists the same three files again. Otherwise the list
        // would be empty and say nothing about marks.
        for (QCheckBox* box : form.chkFileBoxUp)
            box->setCheckState(Qt::Checked);
        QTest::mouseClick(form.cmdSelectAllUp, Qt::LeftButton);
        QTest::mouseClick(form.cmdZoekUp, Qt::LeftButton);
        QCOMPARE(checkStates(form.lvwFilesUp),
                 (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    }
};

// Supplies main() with the application object that widgets need. The .moc include after it must
// stay, because a Q_OBJECT class defined in a .cpp file gets its meta-object code from there.
QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
