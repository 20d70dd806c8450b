// The window's tree procedures: each walks the exclusion list, with its marks as they stand when the walk
// reaches them, and shows the folder bar. What the walk does with the folders and files, where Stop
// lands, failures and the wait for a new folder: tests/engine/tst_folderTree.cpp.

#include "controls/ListBox.h"
#include "main/modDravelin.h"
#include "support/Gate.h"
#include "support/TreeFiles.h"
#include "support/WindowFixture.h"

#include <QFileInfo>
#include <QProgressBar>
#include <QTest>

using namespace testing;

namespace {

using TreeCopy = void (frmDravelin::*)();

const QStringList sourceFiles{"top.txt",     ".hidden",         "empty",      "a/one.txt",
                              "a/b/two.txt", "a/b/c/three.txt", "d/four.txt", "d/e/empty"};

// Scans c:\src and runs the tree copy into target, as the paste run would after Start.
void copyTree(frmDravelin& form, TreeCopy routine, const QString& target) {
    form.BronDirectorie = QStringLiteral("c:\\src");
    form.DoelDirectorie = target;
    if (form.lstFindAllMaps->count() == 0)
        modDravelin::FindAllMapsSub();
    form.ErrorCode = 0;
    (form.*routine)();
}

int rowOf(const frmDravelin& form, const QString& text) {
    return form.lstFindAllMaps->row(text);
}

} // namespace

class TestTreeCopy : public QObject {
    Q_OBJECT
private slots:
    // Each tree procedure walks the exclusion list with its own rule: replacing, a current copy in the
    // target is copied again; only where needed, it is left alone. The folder bar ends full, and the
    // chosen folders stay as they were.
    void copiesTheWholeTree_data() {
        QTest::addColumn<TreeCopy>("routine");
        QTest::addColumn<bool>("replaces");
        QTest::newRow("replacing") << TreeCopy(&frmDravelin::CopyMapsAndSubMapsSub) << true;
        QTest::newRow("only where needed")
            << TreeCopy(&frmDravelin::CopyMapAndSubmapsIndienNodigSub) << false;
    }
    void copiesTheWholeTree() {
        QFETCH(TreeCopy, routine);
        QFETCH(bool, replaces);
        WindowFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        makeFiles(source, sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("c:\\src\\d\\emptyFolder")));
        // Of the same second as the source's top.txt, with other content.
        const QString current = fixture.drives.native(QStringLiteral("d:\\dst\\top.txt"));
        createFile(current, "current");
        setMtimeNs(current, fixture.fs.fileTime(QStringLiteral("c:\\src\\top.txt")), 0);

        copyTree(*fixture.form, routine, QStringLiteral("d:\\dst"));

        frmDravelin& form = *fixture.form;
        QCOMPARE(form.ErrorCode, 0);
        QCOMPARE(readFile(current),
                 replaces ? readFile(source + QStringLiteral("/top.txt")) : QByteArray("current"));
        QStringList others = sourceFiles;
        others.removeAll(QStringLiteral("top.txt"));
        QCOMPARE(only(filesPicture(target), others), only(filesPicture(source), others));
        QCOMPARE(foldersPicture(target), foldersPicture(source));
        QCOMPARE(form.FilesCopied, sourceFiles.size() - (replaces ? 0 : 1));
        QCOMPARE(form.pgbPlakDirs->value(), form.pgbPlakDirs->maximum());
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.DoelDirectorie, QStringLiteral("d:\\dst"));
    }

    void markedFoldersAreCreatedButNotFilled_data() {
        QTest::addColumn<QStringList>("marked");
        QTest::addColumn<QStringList>("expectedFiles");
        QTest::newRow("a folder") << QStringList{"c:\\src\\a"}
                                  << QStringList{".hidden",   "a/b/c/three.txt", "a/b/two.txt", "d/four.txt",
                                                 "d/e/empty", "empty",           "top.txt"};
        QTest::newRow("a folder and all below")
            << QStringList{"c:\\src\\a", "c:\\src\\a\\b", "c:\\src\\a\\b\\c"}
            << QStringList{".hidden", "d/four.txt", "d/e/empty", "empty", "top.txt"};
        QTest::newRow("the start folder")
            << QStringList{"c:\\src"}
            << QStringList{"a/b/c/three.txt", "a/b/two.txt", "a/one.txt", "d/e/empty", "d/four.txt"};
    }
    void markedFoldersAreCreatedButNotFilled() {
        QFETCH(QStringList, marked);
        QFETCH(QStringList, expectedFiles);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        for (const QString& folder : marked)
            fixture.form->lstFindAllMaps->setSelected(rowOf(*fixture.form, folder), true);

        copyTree(*fixture.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        expectedFiles.sort();
        QCOMPARE(names(filesPicture(target)), expectedFiles);
        QCOMPARE(foldersPicture(target), foldersPicture(fixture.drives.native(QStringLiteral("c:\\src"))));
        QCOMPARE(fixture.form->pgbPlakDirs->value(), fixture.form->pgbPlakDirs->maximum());
    }

    // Marks made while the walk runs count for the folders it has yet to reach.
    void marksDuringTheWalkCount() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        // The job is held after its first copy until the mark has been made on the window's thread.
        Gate gate;
        fixture.fs.afterCopy = [&gate](const QString&, const QString&) { gate.pass(); };
        fixture.toolkit.onPump = [&] {
            if (gate.reached()) {
                fixture.form->lstFindAllMaps->setSelected(rowOf(*fixture.form, QStringLiteral("c:\\src\\d")),
                                                          true);
                gate.open();
            }
        };
        copyTree(*fixture.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d"))));
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d\\four.txt"))));
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d\\e\\empty"))));
    }
};

QTEST_MAIN(TestTreeCopy)
#include "tst_treeCopy.moc"
