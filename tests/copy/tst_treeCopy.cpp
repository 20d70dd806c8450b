#include "CopyTestSupport.h"
#include "controls/ListBox.h"

#include "host/testing/SteppingClock.h"
#include "main/modDravelin.h"
#include "support/Fixture.h"

#include <QProgressBar>
#include <QTest>

using namespace testing;

namespace {

using TreeCopy = void (frmDravelin::*)();

const QStringList sourceFiles{"top.txt",     ".hidden",         "empty",      "a/one.txt",
                              "a/b/two.txt", "a/b/c/three.txt", "d/four.txt", "d/e/empty"};

// Scans c:\src and runs the tree copy into target, as the paste run would after Start.
template <typename Window> void copyTree(Window& window, TreeCopy routine, const QString& target) {
    frmDravelin& form = *window.form;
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

// A file system on which a new folder shows only after a number of probes, or never. The window runs on
// a clock that moves a quarter second a reading, across midnight if it starts late.
class SlowFolderFs : public host::ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    int probesBeforeShowing = -1; // -1: a created folder never shows
    int probesWhileWaiting = 0;
    QString created;

    void createFolder(const QString& folder, const QString& modelFolder) override {
        ScriptedFileSystem::createFolder(folder, modelFolder);
        created = folder;
    }
    QString probe(const QString& path, host::ProbeMask mask) override {
        if (!created.isEmpty() && path == created) {
            ++probesWhileWaiting;
            if (probesBeforeShowing < 0 || probesWhileWaiting <= probesBeforeShowing)
                return QString();
        }
        return ScriptedFileSystem::probe(path, mask);
    }
};

// Claims that every path beginning with two backslashes exists.
class ServerPathFs : public host::ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    QString probe(const QString& path, host::ProbeMask mask) override {
        if (path.startsWith(QStringLiteral("\\\\")))
            return QStringLiteral("x");
        return ScriptedFileSystem::probe(path, mask);
    }
};

} // namespace

class TestTreeCopy : public QObject {
    Q_OBJECT
private slots:
    void copiesTheWholeTree_data() {
        QTest::addColumn<TreeCopy>("routine");
        QTest::newRow("replacing") << TreeCopy(&frmDravelin::CopyMapsAndSubMapsSub);
        QTest::newRow("only where needed") << TreeCopy(&frmDravelin::CopyMapAndSubmapsIndienNodigSub);
    }
    void copiesTheWholeTree() {
        QFETCH(TreeCopy, routine);
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("c:\\src\\d\\emptyFolder")));
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));

        copyTree(fixture, routine, QStringLiteral("d:\\dst"));

        frmDravelin& form = *fixture.form;
        QCOMPARE(form.ErrorCode, 0);
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        QCOMPARE(filesPicture(target), filesPicture(source));
        QCOMPARE(foldersPicture(target), foldersPicture(source));
        QCOMPARE(form.FilesCopied, sourceFiles.size());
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
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        for (const QString& folder : marked)
            fixture.form->lstFindAllMaps->setSelected(rowOf(*fixture.form, folder), true);

        copyTree(fixture, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        QStringList copied;
        for (const QString& line : filesPicture(target))
            copied.append(line.section(QLatin1Char(' '), 0, 0));
        expectedFiles.sort();
        QCOMPARE(copied, expectedFiles);
        QCOMPARE(foldersPicture(target), foldersPicture(fixture.drives.native(QStringLiteral("c:\\src"))));
        QCOMPARE(fixture.form->pgbPlakDirs->value(), fixture.form->pgbPlakDirs->maximum());
    }

    // A tail of more than 255 characters is taken whole: cut short, it would send a deep folder's
    // files into a wrong folder.
    void deepTreeKeepsItsWholePath() {
        FormFixture fixture;
        const QString level = QStringLiteral("folder_with_a_long_name_%1_abcdefghijklmnopqrstuvwxyz");
        QString relative;
        for (int depth = 0; depth < 8; ++depth)
            relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + level.arg(depth);
        QVERIFY(relative.size() > 300);
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")),
                  {relative + QStringLiteral("/deep.txt"), QStringLiteral("top.txt")});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));

        copyTree(fixture, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        QCOMPARE(fixture.form->ErrorCode, 0);
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))),
                 filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))));
    }

    void targetRoots_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("nativeTarget");
        QTest::newRow("drive root") << "e:\\"
                                    << "e:\\";
        QTest::newRow("missing root is made") << "d:\\new"
                                              << "d:\\new";
        QTest::newRow("existing root") << "d:\\"
                                       << "d:\\";
    }
    void targetRoots() {
        QFETCH(QString, target);
        QFETCH(QString, nativeTarget);
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        copyTree(fixture, &frmDravelin::CopyMapsAndSubMapsSub, target);
        QCOMPARE(fixture.form->ErrorCode, 0);
        QCOMPARE(filesPicture(fixture.drives.native(nativeTarget)),
                 filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))));
        QCOMPARE(fixture.form->DoelDirectorie, target);
    }

    void refusedFolderCreationEndsTheWalk() {
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.drives.fs.failingCreations.insert(QStringLiteral("d:\\dst\\a\\b"),
                                                  host::errors::PermissionDenied);

        copyTree(fixture, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        frmDravelin& form = *fixture.form;
        QCOMPARE(form.ErrorCode, host::errors::PermissionDenied);
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.DoelDirectorie, QStringLiteral("d:\\dst"));
        // Entries: src, src\a, src\a\b (fails while being made), ...: the bar stands after src\a.
        const int n = form.lstFindAllMaps->count();
        QCOMPARE(form.pgbPlakDirs->value(), form.pgbPlakDirs->maximum() * 2 / n);
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\a\\one.txt"))));
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d"))));
    }

    void failedFileCopyEndsTheWalkAfterItsFolder() {
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.drives.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\a\\one.txt"),
                                                    host::errors::DiskFull);

        copyTree(fixture, &frmDravelin::CopyMapAndSubmapsIndienNodigSub, QStringLiteral("d:\\dst"));

        frmDravelin& form = *fixture.form;
        QCOMPARE(form.ErrorCode, host::errors::DiskFull);
        const int n = form.lstFindAllMaps->count();
        QCOMPARE(form.pgbPlakDirs->value(), form.pgbPlakDirs->maximum() * 2 / n);
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\a\\b"))));
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.DoelDirectorie, QStringLiteral("d:\\dst"));
    }

    // Stop lets the current file finish; no later file or folder follows.
    void stopEndsAfterTheCurrentFile() {
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.drives.fs.afterCopy = [&](const QString&, const QString&) {
            fixture.form->cmdPlakStop_Click();
        };

        copyTree(fixture, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        QCOMPARE(fixture.drives.fs.copies, 1);
        QCOMPARE(fixture.form->FilesCopied, 1);
        QCOMPARE(fixture.form->ErrorCode, 0);
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).size(), 1);
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\a"))));
        QCOMPARE(fixture.form->BronDirectorie, QStringLiteral("c:\\src"));
    }

    // Marks made while the walk runs count for the folders it has yet to reach.
    void marksDuringTheWalkCount() {
        FormFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        fixture.drives.fs.afterCopy = [&](const QString&, const QString&) {
            fixture.form->lstFindAllMaps->setSelected(rowOf(*fixture.form, QStringLiteral("c:\\src\\d")),
                                                      true);
        };
        copyTree(fixture, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d"))));
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d\\four.txt"))));
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d\\e\\empty"))));
    }

    void newFolderIsWaitedFor_data() {
        QTest::addColumn<double>("clockStart");
        QTest::newRow("midday") << 43200.0;
        QTest::newRow("across midnight") << 86398.0;
    }
    void newFolderIsWaitedFor() {
        QFETCH(double, clockStart);
        WindowOn<SlowFolderFs, host::RecordingToolkit, host::SteppingClock> window;
        makeFiles(window.native(QStringLiteral("c:\\src")), {QStringLiteral("a/one.txt")});
        createFolder(window.native(QStringLiteral("d:\\dst")));
        window.clock.now = clockStart;
        window.fs.probesBeforeShowing = 8;

        copyTree(window, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        QCOMPARE(window.form->ErrorCode, 0);
        QVERIFY(QFileInfo::exists(window.native(QStringLiteral("d:\\dst\\a\\one.txt"))));
    }

    // A folder that does not show within five seconds ends the walk with an error; the wait is five
    // seconds also when midnight falls in it.
    void folderThatNeverShowsEndsTheWalk_data() {
        QTest::addColumn<double>("clockStart");
        QTest::newRow("midday") << 43200.0;
        QTest::newRow("across midnight") << 86398.0;
    }
    void folderThatNeverShowsEndsTheWalk() {
        QFETCH(double, clockStart);
        WindowOn<SlowFolderFs, host::RecordingToolkit, host::SteppingClock> window;
        makeFiles(window.native(QStringLiteral("c:\\src")),
                  {QStringLiteral("a/one.txt"), QStringLiteral("b/two.txt")});
        createFolder(window.native(QStringLiteral("d:\\dst")));
        window.clock.now = clockStart;

        copyTree(window, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        QCOMPARE(window.form->ErrorCode, host::errors::PathNotFound);
        QCOMPARE(window.fs.created, QStringLiteral("d:\\dst\\a"));
        // Two clock readings a pass, a quarter second each: five seconds are about ten probes.
        QVERIFY2(window.fs.probesWhileWaiting >= 10 && window.fs.probesWhileWaiting <= 13,
                 qPrintable(QString::number(window.fs.probesWhileWaiting)));
        QVERIFY(!QFileInfo::exists(window.native(QStringLiteral("d:\\dst\\b"))));
        QCOMPARE(window.form->DoelDirectorie, QStringLiteral("d:\\dst"));
    }

    void targetBeginningWithTwoBackslashesEndsTheWalk() {
        WindowOn<ServerPathFs> window;
        createFolder(window.native(QStringLiteral("c:\\src\\a")));
        window.fs.fixedSpace = host::DriveSpace{1024, 0};

        copyTree(window, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("\\\\server\\share"));

        QCOMPARE(window.form->ErrorCode, host::errors::PathNotFound);
        QCOMPARE(window.form->DoelDirectorie, QStringLiteral("\\\\server\\share"));
    }
};

QTEST_MAIN(TestTreeCopy)
#include "tst_treeCopy.moc"
