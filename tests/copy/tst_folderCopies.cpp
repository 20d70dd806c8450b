#include "host/HostError.h"
#include "support/PasteDriver.h"
#include "support/TreeFiles.h"
#include "support/WindowFixture.h"

#include "controls/FileListView.h"
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

#include <stdexcept>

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

    // Stop pressed before the first pass: the first file that takes part is still copied.
    void stopBeforeTheFirstPass_data() {
        QTest::addColumn<Routine>("routine");
        QTest::addColumn<int>("bar");
        QTest::newRow("CopyMapSub") << Routine(&frmDravelin::CopyMapSub) << 25;
        QTest::newRow("CopyMapIndienNodigSub") << Routine(&frmDravelin::CopyMapIndienNodigSub) << 25;
        QTest::newRow("CopySelectedFilesSub") << Routine(&frmDravelin::CopySelectedFilesSub) << 0;
        QTest::newRow("CopySelectedFilesIndienNodigSub")
            << Routine(&frmDravelin::CopySelectedFilesIndienNodigSub) << 25;
    }
    void stopBeforeTheFirstPass() {
        QFETCH(Routine, routine);
        QFETCH(int, bar);
        WindowFixture fixture;
        prepare(fixture, allFour);
        fixture.form->pgbPlakFiles->setValue(0);
        fixture.form->cmdPlakStop_Click();
        ((*fixture.form).*routine)();
        QCOMPARE(targetNames(fixture), QStringList{"1.txt"});
        QCOMPARE(fixture.form->FilesCopied, 1);
        QCOMPARE(fixture.form->pgbPlakFiles->value(), bar);
    }

    // A file deleted from the source after the list was made ends the routine with its error; the
    // files before it stay copied.
    void vanishedSourceFile_data() {
        QTest::addColumn<Routine>("routine");
        QTest::newRow("CopyMapSub") << Routine(&frmDravelin::CopyMapSub);
        QTest::newRow("CopyMapIndienNodigSub") << Routine(&frmDravelin::CopyMapIndienNodigSub);
        QTest::newRow("CopySelectedFilesSub") << Routine(&frmDravelin::CopySelectedFilesSub);
        QTest::newRow("CopySelectedFilesIndienNodigSub")
            << Routine(&frmDravelin::CopySelectedFilesIndienNodigSub);
    }
    void vanishedSourceFile() {
        QFETCH(Routine, routine);
        WindowFixture fixture;
        prepare(fixture, allFour);
        fixture.fs.afterCopy = [&](const QString&, const QString&) {
            QFile::remove(fixture.drives.native(QStringLiteral("c:\\src\\3.txt")));
        };
        ((*fixture.form).*routine)();
        QCOMPARE(fixture.form->ErrorCode, host::errors::FileNotFound);
        QCOMPARE(targetNames(fixture), (QStringList{"1.txt", "2.txt"}));
        QCOMPARE(fixture.form->pgbPlakFiles->value(), 50);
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

    // A failure of the file system ends a routine with its number. A fault of the program gets no number,
    // which would send the user looking for a bad drive: it reaches the caller.
    void onlyFileSystemFailuresBecomeErrorNumbers_data() {
        QTest::addColumn<bool>("programFault");
        QTest::newRow("disk full") << false;
        QTest::newRow("fault of the program") << true;
    }
    void onlyFileSystemFailuresBecomeErrorNumbers() {
        QFETCH(bool, programFault);
        WindowFixture fixture;
        prepare(fixture);
        fixture.fs.afterCopy = [programFault](const QString&, const QString& target) {
            if (programFault)
                throw std::logic_error("a fault of the program");
            throw host::HostError(host::errors::DiskFull, target);
        };
        frmDravelin& form = *fixture.form;
        if (programFault)
            QVERIFY_THROWS_EXCEPTION(std::logic_error, form.CopyMapSub());
        else
            form.CopyMapSub();
        QCOMPARE(form.ErrorCode, programFault ? 0 : host::errors::DiskFull);
        QCOMPARE(targetNames(fixture), QStringList{QStringLiteral("1.txt")});
    }

    void driveRootsAreUsedAsTheyAre() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("e:\\")), {"root.txt"});
        frmDravelin& form = *fixture.form;
        form.BronDirectorie = QStringLiteral("e:\\");
        form.DoelDirectorie = QStringLiteral("d:\\");
        form.CopyMapIndienNodigSub();
        QCOMPARE(form.ErrorCode, 0);
        QCOMPARE(form.lblBronMap->text(), QStringLiteral("e:\\"));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\root.txt"))),
                 readFile(fixture.drives.native(QStringLiteral("e:\\root.txt"))));
    }
};

QTEST_MAIN(TestFolderCopies)
#include "tst_folderCopies.moc"
