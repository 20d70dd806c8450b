// The window's folder and checked-files procedures: each builds its request from the chosen folders and
// the upper list's checks, and shows what the engine reports in the panel and in ErrorCode. What the
// engine does with the files, where Stop lands and which error a failure gives: tests/engine/.

#include "host/HostError.h"
#include "support/PasteDriver.h"
#include "support/TreeFiles.h"
#include "support/WindowFixture.h"

#include "controls/FileListView.h"
#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace testing;

namespace {

using Routine = void (frmDravelin::*)();

// Four files in c:\src, listed in the upper pane; target d:\dst.
void prepare(WindowFixture& fixture, const QStringList& checked = {}) {
    makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"1.txt", "2.txt", "3.txt", "4.txt"});
    createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
    chooseSourceFolder(fixture, QStringLiteral("c:\\src"));
    checkUpperRows(fixture, checked);
    chooseTargetFolder(fixture, QStringLiteral("d:\\dst"));
    fixture.form->ErrorCode = 0;
    fixture.form->FilesCopied = 0;
}

QStringList targetNames(WindowFixture& fixture) {
    return QDir(fixture.drives.native(QStringLiteral("d:\\dst")))
        .entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const QStringList allFour{"1.txt", "2.txt", "3.txt", "4.txt"};

} // namespace

class TestFolderCopies : public QObject {
    Q_OBJECT
private slots:
    void routinesCopyTheirFiles_data() {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("CopyMapSub") << Routine(&frmDravelin::CopyMapSub) << allFour;
        QTest::newRow("CopyMapIndienNodigSub") << Routine(&frmDravelin::CopyMapIndienNodigSub) << allFour;
        QTest::newRow("CopySelectedFilesSub")
            << Routine(&frmDravelin::CopySelectedFilesSub) << QStringList{"2.txt", "4.txt"};
        QTest::newRow("CopySelectedFilesIndienNodigSub")
            << Routine(&frmDravelin::CopySelectedFilesIndienNodigSub) << QStringList{"2.txt", "4.txt"};
    }
    void routinesCopyTheirFiles() {
        QFETCH(Routine, routine);
        QFETCH(QStringList, expected);
        WindowFixture fixture;
        prepare(fixture, {QStringLiteral("2.txt"), QStringLiteral("4.txt")});
        frmDravelin& form = *fixture.form;
        (form.*routine)();
        QCOMPARE(form.ErrorCode, 0);
        QCOMPARE(targetNames(fixture), expected);
        for (const QString& name : expected)
            QCOMPARE(mtimeNs(fixture.drives.native(QStringLiteral("d:\\dst\\") + name)),
                     mtimeNs(fixture.drives.native(QStringLiteral("c:\\src\\") + name)));
        QCOMPARE(form.FilesCopied, expected.size());
        QCOMPARE(form.lblBronMap->text(), QStringLiteral("c:\\src\\"));
        QCOMPARE(form.lblDoelMap->text(), QStringLiteral("d:\\dst\\"));
        QCOMPARE(form.PathWithBackslash, QStringLiteral("d:\\dst\\"));
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.DoelDirectorie, QStringLiteral("d:\\dst"));
    }

    // Where the file bar ends: an unchecked row moves it when replacing, not when copying only where
    // needed.
    void checkedFilesBar_data() {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<int>("bar");
        QTest::newRow("replacing, none checked")
            << Routine(&frmDravelin::CopySelectedFilesSub) << QStringList{} << 100;
        QTest::newRow("where needed, none checked")
            << Routine(&frmDravelin::CopySelectedFilesIndienNodigSub) << QStringList{} << 37;
        QTest::newRow("replacing, last rows unchecked")
            << Routine(&frmDravelin::CopySelectedFilesSub) << QStringList{"1.txt", "2.txt"} << 100;
        QTest::newRow("where needed, last rows unchecked")
            << Routine(&frmDravelin::CopySelectedFilesIndienNodigSub) << QStringList{"1.txt", "2.txt"} << 50;
    }
    void checkedFilesBar() {
        QFETCH(Routine, routine);
        QFETCH(QStringList, checked);
        QFETCH(int, bar);
        WindowFixture fixture;
        prepare(fixture, checked);
        fixture.form->pgbPlakFiles->setValue(37);
        ((*fixture.form).*routine)();
        QCOMPARE(fixture.form->pgbPlakFiles->value(), bar);
        QCOMPARE(targetNames(fixture), checked);
    }

    // An empty source folder copies nothing, yet the panel shows the folders, figures and counter.
    void emptySourceFolder() {
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("c:\\empty")));
        fixture.fs.fixedSpace = host::DriveSpace{10240, 3072};
        frmDravelin& form = *fixture.form;
        form.BronDirectorie = QStringLiteral("c:\\empty");
        form.DoelDirectorie = QStringLiteral("d:\\");
        form.FilesCopied = 3;
        form.pgbPlakFiles->setValue(37);
        form.CopyMapSub();
        QCOMPARE(form.ErrorCode, 0);
        QCOMPARE(form.lblBronMap->text(), QStringLiteral("c:\\empty\\"));
        QCOMPARE(form.lblDoelMap->text(), QStringLiteral("d:\\"));
        QCOMPARE(form.lblBytesUsed->text(), QStringLiteral("7 Kb"));
        QCOMPARE(form.lblFilesCopied->text(), QStringLiteral("3"));
        QCOMPARE(form.pgbPlakFiles->value(), 37);
        QVERIFY(targetNames(fixture).isEmpty());
    }

    // The order of the opening steps: only where needed, the counter is shown before the drive
    // figures, so it stands even when the figures cannot be had.
    void failingFiguresAtTheStart_data() {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<bool>("counterShown");
        QTest::newRow("CopyMapSub") << Routine(&frmDravelin::CopyMapSub) << false;
        QTest::newRow("CopyMapIndienNodigSub") << Routine(&frmDravelin::CopyMapIndienNodigSub) << true;
    }
    void failingFiguresAtTheStart() {
        QFETCH(Routine, routine);
        QFETCH(bool, counterShown);
        WindowFixture fixture;
        prepare(fixture);
        fixture.form->FilesCopied = 5;
        fixture.form->lblFilesCopied->clear();
        fixture.fs.failingSpaceDrives.insert(QLatin1Char('d'));
        ((*fixture.form).*routine)();
        QCOMPARE(fixture.form->ErrorCode, host::errors::DriveNotReady);
        QCOMPARE(fixture.form->lblFilesCopied->text(), counterShown ? QStringLiteral("5") : QString());
        QVERIFY(targetNames(fixture).isEmpty());
    }
};

QTEST_MAIN(TestFolderCopies)
#include "tst_folderCopies.moc"
