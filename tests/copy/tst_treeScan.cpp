// The window's exclusion list: filled by the tree scan, marked and cleared by the user.

#include "controls/ListBox.h"
#include "main/modDravelin.h"
#include "support/PasteDriver.h"

#include <QApplication>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace testing;

namespace {

// The texts come back in row order, so an index found in the result with indexOf is also the row
// in the list box. That holds only until the list changes, because the result is a copy.
QStringList listTexts(const controls::ListBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.text(i));
    return texts;
}

// Rows are gathered from the top down, so expected values must be written in rising order,
// whatever order the marks were made in.
QList<int> selectedRows(const controls::ListBox& list) {
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.isSelected(i))
            rows.append(i);
    return rows;
}

// The list box decides where each text lands, so a position in texts is not a row number. Tests
// that add texts out of order look the row up again by its text.
void addTexts(controls::ListBox& list, const QStringList& texts) {
    for (const QString& text : texts)
        list.addText(text);
}

// What the sorted list box holds after adding the texts one by one, in a shuffled order.
QStringList addedOneByOne(QStringList texts) {
    // texts is taken by value, so the caller's list keeps its order. The shuffle differs per run,
    // which makes pairs such as "A" and "a" matter: a sort that held them equal could leave them
    // in the order they were added, and the comparison would then vary.
    std::shuffle(texts.begin(), texts.end(), *QRandomGenerator::global());
    controls::ListBox list;
    addTexts(list, texts);
    return listTexts(list);
}

void makeFolders(WindowFixture& fixture, const QString& start, const QStringList& below) {
    createFolder(fixture.drives.native(start));
    for (const QString& folder : below)
        createFolder(fixture.drives.native(start + QLatin1Char('\\') + folder));
}

// An item view takes mouse events on its viewport, and visualRect gives its rectangle in the
// viewport's coordinates, so both belong together. The row must exist and be laid out, which is
// why callers first show the frame with cmdExcludeDirs_Click.
void pressOn(controls::ListBox& list, int row, Qt::MouseButton button) {
    QTest::mouseClick(list.viewport(), button, {}, list.visualRect(list.model()->index(row, 0)).center());
}

} // namespace

// The class holds no state: each test builds its own WindowFixture and so starts with an empty
// list and no marks. The list is filled either by a real scan of folders on the fixture's drives,
// or directly with addTexts where only the handling of entries matters. A slot whose name ends in
// _data supplies the rows for the test of the same name.
class TestTreeScan : public QObject {
    Q_OBJECT
private slots:
    // The list shows the scan whole, in the order the sorted list box keeps, with every folder after its
    // parent. (The scan runs beside the window: tests/copy/tst_pasteJob.cpp.) Which folders the scan finds,
    // and in which order it gives them: tests/engine/tst_scanTree.cpp.
    void listsEveryFolderOnceSorted_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("below");
        // The blank and the hyphen have lower character codes than the backslash, so "a b" and
        // "a-b" may come between "a" and "a\b". The test therefore asks only that a parent comes
        // earlier, not that it comes directly before its child.
        QTest::newRow("case, blanks and punctuation")
            << "c:\\src" << QStringList{"A", "a b", "a-b",  "a",  "a\\b", "B", "b", "\u00e9t\u00e9",
                                        "Z", "z",   "z\\Z", "_x", "1"};
        // Here the start folder itself ends in a backslash, which changes both how the expected
        // paths are joined and how a parent is found below.
        QTest::newRow("drive root") << "e:\\" << QStringList{"one", "one\\two", "three"};
    }
    void listsEveryFolderOnceSorted() {
        QFETCH(QString, start);
        QFETCH(QStringList, below);
        WindowFixture fixture;
        makeFolders(fixture, start, below);
        fixture.form->BronDirectorie = start;

        // The scan takes no argument: it reads the start folder from BronDirectorie on the form,
        // so that must be set first.
        modDravelin::FindAllMapsSub();

        QStringList expected{start};
        // A second backslash must not be added after a drive root: "e:\" and "one" give "e:\one",
        // while "c:\src" and "a" give "c:\src\a".
        for (const QString& folder : below)
            expected.append(start.endsWith(QLatin1Char('\\')) ? start + folder
                                                              : start + QLatin1Char('\\') + folder);
        const QStringList listed = listTexts(*fixture.form->lstFindAllMaps);
        // The sets compared next drop duplicates, so only this count would catch a folder that is
        // listed twice.
        QCOMPARE(listed.size(), expected.size());
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 QSet<QString>(expected.begin(), expected.end()));
        QCOMPARE(listed.first(), start);
        // Row 0 is the start folder, whose own parent is not in the list, so the check begins at
        // row 1.
        for (int i = 1; i < listed.size(); ++i) {
            // Cutting at the last backslash turns "c:\src\a\b" into "c:\src\a", but "e:\one" into
            // "e:". The root is listed as "e:\", so the backslash is put back for a bare drive.
            const QString parent = listed[i].left(listed[i].lastIndexOf(QLatin1Char('\\')));
            const QString parentText =
                parent.endsWith(QLatin1Char(':')) ? parent + QLatin1Char('\\') : parent;
            // indexOf gives -1 for a text that is absent, which would also be less than i. The set
            // comparison above has to come first, since it establishes that every parent is
            // listed.
            QVERIFY2(listed.indexOf(parentText) < i, qPrintable(listed[i]));
        }
        // The same order as the sorted list box gives when the folders are added one at a time.
        QCOMPARE(listed, addedOneByOne(expected));
    }

    void newScanDropsEntriesAndMarks() {
        WindowFixture fixture;
        makeFolders(fixture, QStringLiteral("c:\\one"), {QStringLiteral("x"), QStringLiteral("y")});
        makeFolders(fixture, QStringLiteral("c:\\two"), {QStringLiteral("z")});
        fixture.form->BronDirectorie = QStringLiteral("c:\\one");
        modDravelin::FindAllMapsSub();
        // Row 1 exists after both scans, first as a folder below c:\one and then as c:\two\z, so a
        // mark kept by row number would show up in the last check.
        fixture.form->lstFindAllMaps->setSelected(1, true);
        fixture.form->BronDirectorie = QStringLiteral("c:\\two");
        modDravelin::FindAllMapsSub();
        QCOMPARE(listTexts(*fixture.form->lstFindAllMaps), (QStringList{"c:\\two", "c:\\two\\z"}));
        QVERIFY(selectedRows(*fixture.form->lstFindAllMaps).isEmpty());
    }

    void excludeButtonShowsAndHidesTheFrame() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        QVERIFY(!form.fraMapsAndSubMaps->isVisible());
        addTexts(*form.lstFindAllMaps, {QStringLiteral("c:\\a"), QStringLiteral("c:\\a\\b")});
        form.cmdExcludeDirs_Click();
        QVERIFY(form.fraMapsAndSubMaps->isVisible());
        // The mark is set while the frame is shown and read back while it is hidden: hiding the
        // frame must not lose the user's choice.
        form.lstFindAllMaps->setSelected(1, true);
        form.cmdExcludeDirs_Click();
        QVERIFY(!form.fraMapsAndSubMaps->isVisible());
        QCOMPARE(selectedRows(*form.lstFindAllMaps), QList<int>{1});
        form.cmdExcludeDirs_Click();
        QVERIFY(form.fraMapsAndSubMaps->isVisible());
    }

    // On the list of a scanned tree, typing a folder's name to jump to it and the keys that move the
    // focus mark nothing: only the space bar (the focused entry) and a left click (the entry clicked)
    // toggle a mark, one entry each.
    void keyboardMovesTheFocusOnly() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        makeFolders(fixture, QStringLiteral("c:\\src"), {"alpha", "beta", "beta\\deep", "gamma", "zeta"});
        form.BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        form.cmdExcludeDirs_Click();
        controls::ListBox& list = *form.lstFindAllMaps;
        const QStringList texts = listTexts(list);
        QCOMPARE(texts.size(), 6);
        list.setFocus();

        // Entries are whole paths and the search matches from their beginning, so the full path is
        // typed and not just "gamma".
        QTest::keyClicks(&list, QStringLiteral("c:\\src\\gamma"));
        QCOMPARE(list.text(list.currentRow()), QStringLiteral("c:\\src\\gamma"));
        // From gamma in row 4, Down, Up and Up go to rows 5, 4 and 3, End to 5 and Home to 0.
        // Where PageDown lands depends on the height of the list, but PageUp must lead back to row
        // 0.
        for (const Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_Up, Qt::Key_End, Qt::Key_Home,
                                  Qt::Key_PageDown, Qt::Key_PageUp})
            QTest::keyClick(&list, key);
        QCOMPARE(list.currentRow(), 0);
        QTest::qWait(QApplication::keyboardInputInterval() + 50); // a new search, not "gamma" typed on
        // Both "beta" and "beta\deep" begin with this text. The search has to stop at the first of
        // them, and the space bar steps below start from that row.
        QTest::keyClicks(&list, QStringLiteral("c:\\src\\b"));
        QCOMPARE(list.text(list.currentRow()), QStringLiteral("c:\\src\\beta"));
        QVERIFY(selectedRows(list).isEmpty());

        const int beta = static_cast<int>(texts.indexOf(QStringLiteral("c:\\src\\beta")));
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(selectedRows(list), QList<int>{beta});
        // Down moves from beta to beta\deep, the next row, hence beta + 1 in the expected marks.
        // The second space there clears that mark alone.
        QTest::keyClick(&list, Qt::Key_Down);
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(selectedRows(list), (QList<int>{beta, beta + 1}));
        QTest::keyClick(&list, Qt::Key_Space);
        QCOMPARE(selectedRows(list), QList<int>{beta});
        // A click still toggles the entry clicked, and leaves the others as they are.
        const int zeta = static_cast<int>(texts.indexOf(QStringLiteral("c:\\src\\zeta")));
        // The focus is still on beta\deep, so a mark on zeta shows that a click acts on the entry
        // under the mouse.
        pressOn(list, zeta, Qt::LeftButton);
        QCOMPARE(selectedRows(list), (QList<int>{beta, zeta}));
        QCOMPARE(form.txtPlakSelectedMap->toPlainText(), QStringLiteral("c:\\src\\zeta"));
        // This mark was set with the space bar, and a click must be able to clear it.
        pressOn(list, beta, Qt::LeftButton);
        QCOMPARE(selectedRows(list), QList<int>{zeta});
        // Ctrl+A, which would leave every folder out, marks nothing.
        QTest::keyClick(&list, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(selectedRows(list), QList<int>{zeta});
    }

    // A press that moves while it is held toggles the entry pressed only, not every entry it passes.
    void pressThatMovesMarksOneEntry() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        addTexts(*form.lstFindAllMaps, {QStringLiteral("c:\\data"), QStringLiteral("c:\\data\\a"),
                                        QStringLiteral("c:\\data\\b"), QStringLiteral("c:\\data\\c")});
        form.cmdExcludeDirs_Click();
        controls::ListBox& list = *form.lstFindAllMaps;
        QWidget* viewport = list.viewport();
        const auto centreOf = [&](int row) { return list.visualRect(list.model()->index(row, 0)).center(); };
        QTest::mousePress(viewport, Qt::LeftButton, {}, centreOf(1));
        for (int row = 1; row <= 3; ++row) {
            // In a move event the button that caused it is none, and the held left button is given
            // in the set of buttons, so the view sees a drag. The first move stays on row 1, which
            // would clear the mark again if moves toggled entries.
            QMouseEvent move(QEvent::MouseMove, centreOf(row), viewport->mapToGlobal(centreOf(row)),
                             Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, centreOf(3));
        QCOMPARE(selectedRows(list), QList<int>{1});
    }

    void leftClickTogglesAndShowsTheText() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        addTexts(*form.lstFindAllMaps, {QStringLiteral("c:\\data"), QStringLiteral("c:\\data\\proj")});
        form.cmdExcludeDirs_Click();
        pressOn(*form.lstFindAllMaps, 1, Qt::LeftButton);
        QCOMPARE(form.txtPlakSelectedMap->toPlainText(), QStringLiteral("c:\\data\\proj"));
        QCOMPARE(selectedRows(*form.lstFindAllMaps), QList<int>{1});
        pressOn(*form.lstFindAllMaps, 1, Qt::LeftButton);
        QVERIFY(selectedRows(*form.lstFindAllMaps).isEmpty());
    }

    // Only the text counts: the focused folder, all below it, and any folder whose path merely
    // begins the same; an entry that differs in case is not taken, and nothing is unselected. The press
    // may land on another entry than the focused one: the focused entry's text decides, and the focus
    // stays where it was.
    void rightPressSelectsByPrefix_data() {
        QTest::addColumn<QString>("focused");
        QTest::addColumn<QString>("pressed");
        QTest::addColumn<QStringList>("expected");
        // With "c:\data\proj" focused, the prefix takes proj, proj\x and project2. "c:\data\other"
        // is expected too because the test marks it beforehand, and "c:\Data\proj\y" is missing
        // because of its capital.
        const QStringList belowProj{"c:\\data\\other", "c:\\data\\proj", "c:\\data\\proj\\x",
                                    "c:\\data\\project2"};
        const QStringList all{"c:\\data", "c:\\data\\other", "c:\\data\\proj", "c:\\data\\proj\\x",
                              "c:\\data\\project2"};
        QTest::newRow("a folder, pressed on itself") << "c:\\data\\proj"
                                                     << "c:\\data\\proj" << belowProj;
        QTest::newRow("the start folder, pressed on itself") << "c:\\data"
                                                             << "c:\\data" << all;
        QTest::newRow("a folder, pressed on the start folder") << "c:\\data\\proj"
                                                               << "c:\\data" << belowProj;
        QTest::newRow("the start folder, pressed on a deep folder") << "c:\\data"
                                                                    << "c:\\data\\proj\\x" << all;
        QTest::newRow("a folder, pressed on one that differs in case") << "c:\\data\\proj"
                                                                       << "c:\\Data\\proj\\y" << belowProj;
    }
    void rightPressSelectsByPrefix() {
        QFETCH(QString, focused);
        QFETCH(QString, pressed);
        QFETCH(QStringList, expected);
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        addTexts(*form.lstFindAllMaps,
                 {QStringLiteral("c:\\data"), QStringLiteral("c:\\data\\proj"),
                  QStringLiteral("c:\\data\\proj\\x"), QStringLiteral("c:\\data\\project2"),
                  QStringLiteral("c:\\Data\\proj\\y"), QStringLiteral("c:\\data\\other")});
        form.cmdExcludeDirs_Click();
        const QStringList texts = listTexts(*form.lstFindAllMaps);
        const auto other = texts.indexOf(QStringLiteral("c:\\data\\other"));
        pressOn(*form.lstFindAllMaps, static_cast<int>(other), Qt::LeftButton); // marked before; stays marked
        // The left click above writes the clicked path into this box, so the marker text can only
        // be set after it.
        form.txtPlakSelectedMap->setPlainText(QStringLiteral("unchanged"));
        const int row = static_cast<int>(texts.indexOf(focused));
        // NoUpdate moves the focus without touching the marks. The left click came first because
        // it may move the focus as well.
        form.lstFindAllMaps->setCurrentRow(row, QItemSelectionModel::NoUpdate);

        pressOn(*form.lstFindAllMaps, static_cast<int>(texts.indexOf(pressed)), Qt::RightButton);

        QStringList selected;
        for (int i : selectedRows(*form.lstFindAllMaps))
            selected.append(form.lstFindAllMaps->text(i));
        // Only the set of marked entries matters here, so both sides are sorted the same way
        // instead of relying on the order of the list box.
        selected.sort();
        expected.sort();
        QCOMPARE(selected, expected);
        QCOMPARE(form.lstFindAllMaps->currentRow(), row);
        QCOMPARE(form.txtPlakSelectedMap->toPlainText(), QStringLiteral("unchanged"));
    }

    void pressesOnEmptyOrBlankEntriesDoNothing() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        form.txtPlakSelectedMap->setPlainText(QStringLiteral("unchanged"));
        // The handler is called directly because an empty list has no row to click on.
        form.lstFindAllMaps_MouseDown(1, 0, 0, 0);
        form.lstFindAllMaps_MouseDown(2, 0, 0, 0);
        form.cmdPlakWisSelected_Click();
        QCOMPARE(form.txtPlakSelectedMap->toPlainText(), QStringLiteral("unchanged"));

        // Every path begins with an empty text, so taking the blank entry as a prefix would mark
        // "c:\a" as well. The blank one is expected to sort first, in row 0.
        addTexts(*form.lstFindAllMaps, {QString(), QStringLiteral("c:\\a")});
        form.lstFindAllMaps->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        form.lstFindAllMaps_MouseDown(2, 0, 0, 0);
        QVERIFY(selectedRows(*form.lstFindAllMaps).isEmpty());
        form.lstFindAllMaps_MouseDown(4, 0, 0, 0);
        QVERIFY(selectedRows(*form.lstFindAllMaps).isEmpty());
        QCOMPARE(form.txtPlakSelectedMap->toPlainText(), QStringLiteral("unchanged"));
    }

    void clearButtonUnselectsEverything() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        addTexts(*form.lstFindAllMaps,
                 {QStringLiteral("c:\\a"), QStringLiteral("c:\\a\\b"), QStringLiteral("c:\\c")});
        // The marked rows have an unmarked one between them, so clearing must reach beyond a
        // single entry or block.
        form.lstFindAllMaps->setSelected(0, true);
        form.lstFindAllMaps->setSelected(2, true);
        form.cmdExcludeDirs_Click();
        clickButton(form.cmdPlakWisSelected);
        QVERIFY(selectedRows(*form.lstFindAllMaps).isEmpty());
        // Clearing removes the marks but keeps the entries, unlike a new scan, which replaces
        // both.
        QCOMPARE(form.lstFindAllMaps->count(), 3);
    }
};

// The tests use real widgets, so this main must create a QApplication.
QTEST_MAIN(TestTreeScan)
#include "tst_treeScan.moc"
