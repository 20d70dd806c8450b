#include "controls/ListBox.h"
#include "main/modDravelin.h"
#include "support/PasteDriver.h"

#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace testing;

namespace {

QStringList listTexts(const controls::ListBox& list) {
    QStringList texts;
    for (int i = 0; i < list.count(); ++i)
        texts.append(list.text(i));
    return texts;
}

QList<int> selectedRows(const controls::ListBox& list) {
    QList<int> rows;
    for (int i = 0; i < list.count(); ++i)
        if (list.isSelected(i))
            rows.append(i);
    return rows;
}

void addTexts(controls::ListBox& list, const QStringList& texts) {
    for (const QString& text : texts)
        list.addText(text);
}

// What the sorted list box holds after adding the texts one by one, in a shuffled order.
QStringList addedOneByOne(QStringList texts) {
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

void pressOn(controls::ListBox& list, int row, Qt::MouseButton button) {
    QTest::mouseClick(list.viewport(), button, {}, list.visualRect(list.model()->index(row, 0)).center());
}

// Counts the readings of every folder's subfolders.
class ReadCountingFs : public host::ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    QHash<QString, int> readings;
    QStringList subfolderNames(const QString& folder) override {
        ++readings[folder];
        return ScriptedFileSystem::subfolderNames(folder);
    }
};

} // namespace

class TestTreeScan : public QObject {
    Q_OBJECT
private slots:
    void listsEveryFolderOnceSorted_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QStringList>("below");
        QTest::newRow("no subfolders") << "c:\\src" << QStringList{};
        QTest::newRow("chain of single subfolders")
            << "c:\\src" << QStringList{"a", "a\\b", "a\\b\\c", "a\\b\\c\\d", "a\\b\\c\\d\\e"};
        QTest::newRow("several levels")
            << "c:\\src"
            << QStringList{"a", "a\\x", "a\\y", "a\\y\\z", "a\\y\\z2", "b", "c", "c\\q", "c\\q\\r", "c\\s"};
        QTest::newRow("case, blanks and punctuation")
            << "c:\\src" << QStringList{"A", "a b", "a-b",  "a",  "a\\b", "B", "b", "\u00e9t\u00e9",
                                        "Z", "z",   "z\\Z", "_x", "1"};
        QTest::newRow("drive root") << "e:\\" << QStringList{"one", "one\\two", "three"};
        QTest::newRow("deep and wide")
            << "c:\\src"
            << QStringList{"p", "p\\q", "p\\q\\r", "p\\s", "t", "t\\u", "t\\u\\v", "t\\u\\v\\w", "t\\x", "y"};
    }
    void listsEveryFolderOnceSorted() {
        QFETCH(QString, start);
        QFETCH(QStringList, below);
        WindowFixture fixture;
        makeFolders(fixture, start, below);
        fixture.form->BronDirectorie = start;
        const int pumpsBefore = fixture.toolkit.pumps;

        modDravelin::FindAllMapsSub();

        QStringList expected{start};
        for (const QString& folder : below)
            expected.append(start.endsWith(QLatin1Char('\\')) ? start + folder
                                                              : start + QLatin1Char('\\') + folder);
        const QStringList listed = listTexts(*fixture.form->lstFindAllMaps);
        QCOMPARE(listed.size(), expected.size());
        QCOMPARE(QSet<QString>(listed.begin(), listed.end()),
                 QSet<QString>(expected.begin(), expected.end()));
        QCOMPARE(listed.first(), start);
        for (int i = 1; i < listed.size(); ++i) {
            const QString parent = listed[i].left(listed[i].lastIndexOf(QLatin1Char('\\')));
            const QString parentText =
                parent.endsWith(QLatin1Char(':')) ? parent + QLatin1Char('\\') : parent;
            QVERIFY2(listed.indexOf(parentText) < i, qPrintable(listed[i]));
        }
        // The same order as the sorted list box gives when the folders are added one at a time.
        QCOMPARE(listed, addedOneByOne(expected));
        QCOMPARE(fixture.toolkit.pumps, pumpsBefore);
    }

    void newScanDropsEntriesAndMarks() {
        WindowFixture fixture;
        makeFolders(fixture, QStringLiteral("c:\\one"), {QStringLiteral("x"), QStringLiteral("y")});
        makeFolders(fixture, QStringLiteral("c:\\two"), {QStringLiteral("z")});
        fixture.form->BronDirectorie = QStringLiteral("c:\\one");
        modDravelin::FindAllMapsSub();
        fixture.form->lstFindAllMaps->setSelected(1, true);
        fixture.form->BronDirectorie = QStringLiteral("c:\\two");
        modDravelin::FindAllMapsSub();
        QCOMPARE(listTexts(*fixture.form->lstFindAllMaps), (QStringList{"c:\\two", "c:\\two\\z"}));
        QVERIFY(selectedRows(*fixture.form->lstFindAllMaps).isEmpty());
    }

    // The file system leaves out a link that leads back to a folder the walk is inside, so the scan
    // ends; such a link is not listed.
    void linkLoopEnds() {
        WindowFixture fixture;
        makeFolders(fixture, QStringLiteral("c:\\src"), {QStringLiteral("a"), QStringLiteral("a\\b")});
        QVERIFY(QFile::link(fixture.drives.native(QStringLiteral("c:\\src")),
                            fixture.drives.native(QStringLiteral("c:\\src\\a\\b\\toStart"))));
        QVERIFY(QFile::link(fixture.drives.native(QStringLiteral("c:\\src\\a")),
                            fixture.drives.native(QStringLiteral("c:\\src\\a\\toParent"))));
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        QCOMPARE(listTexts(*fixture.form->lstFindAllMaps),
                 (QStringList{"c:\\src", "c:\\src\\a", "c:\\src\\a\\b"}));
    }

    void unreadableFolderEndsTheScanWithItsError() {
        WindowFixture fixture;
        makeFolders(fixture, QStringLiteral("c:\\src"), {QStringLiteral("a"), QStringLiteral("a\\x")});
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\src\\a\\x"), host::errors::PermissionDenied);
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        try {
            modDravelin::FindAllMapsSub();
            QFAIL("the scan went on past a folder it could not read");
        } catch (const host::HostError& error) {
            QCOMPARE(error.number(), host::errors::PermissionDenied);
        }
    }

    // A scan reads each folder once, when it reaches it, so a folder with many subfolders costs one
    // reading however often the walk climbs back to it; and the next scan reads everything again, so a
    // folder made between two scans is listed.
    void eachScanReadsEveryFolderOnce() {
        BasicWindowFixture<ReadCountingFs> window;
        const QStringList below{"a", "a\\x", "a\\y", "b", "b\\z", "c"};
        for (const QString& folder : below)
            createFolder(window.drives.native(QStringLiteral("c:\\src\\") + folder));
        window.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        for (const QString& folder : below)
            QCOMPARE(window.fs.readings.value(QStringLiteral("c:\\src\\") + folder), 1);

        createFolder(window.drives.native(QStringLiteral("c:\\src\\a\\new")));
        modDravelin::FindAllMapsSub();
        QVERIFY(listTexts(*window.form->lstFindAllMaps).contains(QStringLiteral("c:\\src\\a\\new")));
        QCOMPARE(window.fs.readings.value(QStringLiteral("c:\\src\\a")), 2);
    }

    void excludeButtonShowsAndHidesTheFrame() {
        WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        QVERIFY(!form.fraMapsAndSubMaps->isVisible());
        addTexts(*form.lstFindAllMaps, {QStringLiteral("c:\\a"), QStringLiteral("c:\\a\\b")});
        form.cmdExcludeDirs_Click();
        QVERIFY(form.fraMapsAndSubMaps->isVisible());
        form.lstFindAllMaps->setSelected(1, true);
        form.cmdExcludeDirs_Click();
        QVERIFY(!form.fraMapsAndSubMaps->isVisible());
        QCOMPARE(selectedRows(*form.lstFindAllMaps), QList<int>{1});
        form.cmdExcludeDirs_Click();
        QVERIFY(form.fraMapsAndSubMaps->isVisible());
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
        form.txtPlakSelectedMap->setPlainText(QStringLiteral("unchanged"));
        const int row = static_cast<int>(texts.indexOf(focused));
        form.lstFindAllMaps->setCurrentRow(row, QItemSelectionModel::NoUpdate);

        pressOn(*form.lstFindAllMaps, static_cast<int>(texts.indexOf(pressed)), Qt::RightButton);

        QStringList selected;
        for (int i : selectedRows(*form.lstFindAllMaps))
            selected.append(form.lstFindAllMaps->text(i));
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
        form.lstFindAllMaps_MouseDown(1, 0, 0, 0);
        form.lstFindAllMaps_MouseDown(2, 0, 0, 0);
        form.cmdPlakWisSelected_Click();
        QCOMPARE(form.txtPlakSelectedMap->toPlainText(), QStringLiteral("unchanged"));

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
        form.lstFindAllMaps->setSelected(0, true);
        form.lstFindAllMaps->setSelected(2, true);
        form.cmdExcludeDirs_Click();
        clickButton(form.cmdPlakWisSelected);
        QVERIFY(selectedRows(*form.lstFindAllMaps).isEmpty());
        QCOMPARE(form.lstFindAllMaps->count(), 3);
    }
};

QTEST_MAIN(TestTreeScan)
#include "tst_treeScan.moc"
