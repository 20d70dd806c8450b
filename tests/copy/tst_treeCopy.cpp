#include "controls/ListBox.h"
#include "host/testing/SteppingClock.h"
#include "main/modDravelin.h"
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
    host::TargetFolderTraits prepareTargetFolder(const QString& targetFolder,
                                                 const QString& sourceFolder) override {
        if (targetFolder.startsWith(QStringLiteral("\\\\")))
            return {};
        return ScriptedFileSystem::prepareTargetFolder(targetFolder, sourceFolder);
    }
};
using SlowFolderWindow = BasicWindowFixture<SlowFolderFs, host::RecordingToolkit, host::SteppingClock>;

// Claims that every path beginning with two backslashes exists.
class ServerPathFs : public host::ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    QString probe(const QString& path, host::ProbeMask mask) override {
        if (path.startsWith(QStringLiteral("\\\\")))
            return QStringLiteral("x");
        return ScriptedFileSystem::probe(path, mask);
    }
    host::TargetFolderTraits prepareTargetFolder(const QString& targetFolder,
                                                 const QString& sourceFolder) override {
        if (targetFolder.startsWith(QStringLiteral("\\\\")))
            return {};
        return ScriptedFileSystem::prepareTargetFolder(targetFolder, sourceFolder);
    }
};

} // namespace

class TestTreeCopy : public QObject {
    Q_OBJECT
private slots:
    // Into an existing folder, a folder the copy makes, or the root of a drive.
    void copiesTheWholeTree_data() {
        QTest::addColumn<TreeCopy>("routine");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("targetExists");
        const TreeCopy replacing = &frmDravelin::CopyMapsAndSubMapsSub;
        QTest::newRow("replacing") << replacing << "d:\\dst" << true;
        QTest::newRow("only where needed")
            << TreeCopy(&frmDravelin::CopyMapAndSubmapsIndienNodigSub) << "d:\\dst" << true;
        QTest::newRow("drive root") << replacing << "e:\\" << true;
        QTest::newRow("missing root is made") << replacing << "d:\\new" << false;
        QTest::newRow("existing root") << replacing << "d:\\" << true;
    }
    void copiesTheWholeTree() {
        QFETCH(TreeCopy, routine);
        QFETCH(QString, target);
        QFETCH(bool, targetExists);
        WindowFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        makeFiles(source, sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("c:\\src\\d\\emptyFolder")));
        if (targetExists)
            createFolder(fixture.drives.native(target));

        copyTree(*fixture.form, routine, target);

        frmDravelin& form = *fixture.form;
        QCOMPARE(form.ErrorCode, 0);
        QCOMPARE(filesPicture(fixture.drives.native(target)), filesPicture(source));
        QCOMPARE(foldersPicture(fixture.drives.native(target)), foldersPicture(source));
        QCOMPARE(form.FilesCopied, sourceFiles.size());
        QCOMPARE(form.pgbPlakDirs->value(), form.pgbPlakDirs->maximum());
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.DoelDirectorie, target);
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

    // A tail of more than 255 characters is taken whole: cut short, it would send a deep folder's
    // files into a wrong folder.
    void deepTreeKeepsItsWholePath() {
        WindowFixture fixture;
        const QString level = QStringLiteral("folder_with_a_long_name_%1_abcdefghijklmnopqrstuvwxyz");
        QString relative;
        for (int depth = 0; depth < 8; ++depth)
            relative += (relative.isEmpty() ? QString() : QStringLiteral("/")) + level.arg(depth);
        QVERIFY(relative.size() > 300);
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")),
                  {relative + QStringLiteral("/deep.txt"), QStringLiteral("top.txt")});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));

        copyTree(*fixture.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        QCOMPARE(fixture.form->ErrorCode, 0);
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))),
                 filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))));
    }

    // A failure ends the walk with its number once the folder it happened in is done: the bar stands
    // after src\a (entries: src, src\a, src\a\b, ...), and no later folder is made.
    void failureEndsTheWalk_data() {
        QTest::addColumn<TreeCopy>("routine");
        QTest::addColumn<bool>("inCreation"); // the folder cannot be made, or the file not copied
        QTest::addColumn<QString>("failing");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("made");
        QTest::addColumn<QString>("notMade");
        QTest::newRow("refused folder creation")
            << TreeCopy(&frmDravelin::CopyMapsAndSubMapsSub) << true << "d:\\dst\\a\\b"
            << host::errors::PermissionDenied << QStringList{"d:\\dst\\a\\one.txt"} << "d:\\dst\\d";
        QTest::newRow("failed file copy, after its folder")
            << TreeCopy(&frmDravelin::CopyMapAndSubmapsIndienNodigSub) << false << "d:\\dst\\a\\one.txt"
            << host::errors::DiskFull << QStringList{} << "d:\\dst\\a\\b";
    }
    void failureEndsTheWalk() {
        QFETCH(TreeCopy, routine);
        QFETCH(bool, inCreation);
        QFETCH(QString, failing);
        QFETCH(int, error);
        QFETCH(QStringList, made);
        QFETCH(QString, notMade);
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        (inCreation ? fixture.fs.failingCreations : fixture.fs.failingCopyTargets).insert(failing, error);

        copyTree(*fixture.form, routine, QStringLiteral("d:\\dst"));

        frmDravelin& form = *fixture.form;
        QCOMPARE(form.ErrorCode, error);
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\src"));
        QCOMPARE(form.DoelDirectorie, QStringLiteral("d:\\dst"));
        const int n = form.lstFindAllMaps->count();
        QCOMPARE(form.pgbPlakDirs->value(), form.pgbPlakDirs->maximum() * 2 / n);
        for (const QString& path : made)
            QVERIFY(QFileInfo::exists(fixture.drives.native(path)));
        QVERIFY(!QFileInfo::exists(fixture.drives.native(notMade)));
    }

    // Stop lets the current file finish; no later file or folder follows.
    void stopEndsAfterTheCurrentFile() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.fs.afterCopy = [&](const QString&, const QString&) { fixture.form->cmdPlakStop_Click(); };

        copyTree(*fixture.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        QCOMPARE(fixture.fs.copies, 1);
        QCOMPARE(fixture.form->FilesCopied, 1);
        QCOMPARE(fixture.form->ErrorCode, 0);
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))).size(), 1);
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\a"))));
        QCOMPARE(fixture.form->BronDirectorie, QStringLiteral("c:\\src"));
    }

    // Marks made while the walk runs count for the folders it has yet to reach.
    void marksDuringTheWalkCount() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        fixture.form->BronDirectorie = QStringLiteral("c:\\src");
        modDravelin::FindAllMapsSub();
        fixture.fs.afterCopy = [&](const QString&, const QString&) {
            fixture.form->lstFindAllMaps->setSelected(rowOf(*fixture.form, QStringLiteral("c:\\src\\d")),
                                                      true);
        };
        copyTree(*fixture.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d"))));
        QVERIFY(!QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d\\four.txt"))));
        QVERIFY(QFileInfo::exists(fixture.drives.native(QStringLiteral("d:\\dst\\d\\e\\empty"))));
    }

    // A new folder that shows late is waited for. One that does not show within five seconds ends the
    // walk with an error; the wait is five seconds also when midnight falls in it.
    void newFolderIsWaitedFor_data() {
        QTest::addColumn<double>("clockStart");
        QTest::addColumn<bool>("shows"); // after eight probes, or never
        for (const bool shows : {true, false}) {
            const char* when = shows ? "shows late" : "never shows";
            QTest::addRow("%s, midday", when) << 43200.0 << shows;
            QTest::addRow("%s, across midnight", when) << 86398.0 << shows;
        }
    }
    void newFolderIsWaitedFor() {
        QFETCH(double, clockStart);
        QFETCH(bool, shows);
        SlowFolderWindow window;
        QStringList files{QStringLiteral("a/one.txt")};
        if (!shows)
            files.append(QStringLiteral("b/two.txt"));
        makeFiles(window.drives.native(QStringLiteral("c:\\src")), files);
        createFolder(window.drives.native(QStringLiteral("d:\\dst")));
        window.clock.now = clockStart;
        if (shows)
            window.fs.probesBeforeShowing = 8;

        copyTree(*window.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("d:\\dst"));

        if (shows) {
            QCOMPARE(window.form->ErrorCode, 0);
            QVERIFY(QFileInfo::exists(window.drives.native(QStringLiteral("d:\\dst\\a\\one.txt"))));
            return;
        }
        QCOMPARE(window.form->ErrorCode, host::errors::PathNotFound);
        QCOMPARE(window.fs.created, QStringLiteral("d:\\dst\\a"));
        // Two clock readings a pass, a quarter second each: five seconds are about ten probes.
        QVERIFY2(window.fs.probesWhileWaiting >= 10 && window.fs.probesWhileWaiting <= 13,
                 qPrintable(QString::number(window.fs.probesWhileWaiting)));
        QVERIFY(!QFileInfo::exists(window.drives.native(QStringLiteral("d:\\dst\\b"))));
        QCOMPARE(window.form->DoelDirectorie, QStringLiteral("d:\\dst"));
    }

    void targetBeginningWithTwoBackslashesEndsTheWalk() {
        BasicWindowFixture<ServerPathFs> window;
        createFolder(window.drives.native(QStringLiteral("c:\\src\\a")));
        window.fs.fixedSpace = host::DriveSpace{1024, 0};

        copyTree(*window.form, &frmDravelin::CopyMapsAndSubMapsSub, QStringLiteral("\\\\server\\share"));

        QCOMPARE(window.form->ErrorCode, host::errors::PathNotFound);
        QCOMPARE(window.form->DoelDirectorie, QStringLiteral("\\\\server\\share"));
    }
};

QTEST_MAIN(TestTreeCopy)
#include "tst_treeCopy.moc"
