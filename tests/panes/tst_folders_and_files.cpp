#include "controls/ClickLabel.h"
#include "controls/FileListView.h"
#include "host/HostError.h"

#include "controls/DirListBox.h"
#include "panes/texts.h"
#include "support/PaneSteps.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <stdexcept>

using namespace testing;

namespace {

struct Pane {
    controls::DirListBox* folders;
    QLabel* path;
    controls::FileListView* files;
};

Pane pane(frmDravelin& form, bool upper) {
    if (upper)
        return {form.dirUp, form.lblPathUp, form.lvwFilesUp};
    return {form.dirDown, form.lblPathDown, form.lvwFilesDown};
}

QString chosen(const frmDravelin& form, bool upper) {
    return upper ? form.BronDirectorie : form.DoelDirectorie;
}

void addPanes() {
    QTest::addColumn<bool>("upper");
    QTest::newRow("upper pane") << true;
    QTest::newRow("lower pane") << false;
}

// A window whose drive c holds c:\data, with a plain file, an empty file and a hidden file.
struct DataFixture : WindowFixture {
    DataFixture() {
        createFile(drives.native(QStringLiteral("c:\\data\\a.txt")), "abc",
                   QDateTime(QDate(2023, 11, 2), QTime(9, 30, 15)));
        createFile(drives.native(QStringLiteral("c:\\data\\empty.bin")), "");
        createFile(drives.native(QStringLiteral("c:\\data\\.hidden")), "12345");
    }
};

// Reads a folder list afresh, so that it shows folders made since, and highlights folder in it.
bool highlightAfresh(controls::DirListBox* folders, const QString& folder) {
    folders->refresh();
    return highlight(folders, folder);
}

// The user's choice of a folder: the list moves to it and the right button is pressed.
void chooseFolder(controls::DirListBox* folders, const QString& folder) {
    folders->setPath(folder);
    pressOn(folders, Qt::RightButton);
}

} // namespace

class TestFoldersAndFiles : public QObject {
    Q_OBJECT
private slots:
    void rightButtonChoosesHighlightedFolder_data() { addPanes(); }
    void rightButtonChoosesHighlightedFolder() {
        QFETCH(bool, upper);
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        Pane p = pane(form, upper);
        QVERIFY(highlightAfresh(p.folders, QStringLiteral("c:\\data")));

        pressOn(p.folders, Qt::RightButton);
        QCOMPARE(chosen(form, upper), QStringLiteral("c:\\data"));
        QCOMPARE(p.path->text(), QStringLiteral(" c:\\data"));
        // Every file, hidden ones too, in the file source's order, with length and time.
        QCOMPARE(columnTexts(p.files, 0), (QStringList{".hidden", "a.txt", "empty.bin"}));
        QCOMPARE(columnTexts(p.files, 1), (QStringList{"5", "3", "0"}));
        QCOMPARE(p.files->text(1, 2),
                 panes::fileTimeText(QDateTime(QDate(2023, 11, 2), QTime(9, 30, 15)).toSecsSinceEpoch()));
        // Only the upper list has check boxes, all clear.
        for (int row = 0; row < p.files->rowCount(); ++row) {
            const QVariant check = p.files->model()->index(row, 0).data(Qt::CheckStateRole);
            QCOMPARE(check.isValid(), upper);
            if (upper)
                QCOMPARE(check.value<Qt::CheckState>(), Qt::Unchecked);
        }
        QCOMPARE(fixture.toolkit.beeps, 0);
        // The right press does not move the highlight.
        QCOMPARE(p.folders->list(p.folders->listIndex()), QStringLiteral("c:\\data"));
    }

    // A folder name that looks like markup is shown as it is: neither bold nor with its tag or entity
    // turned into something else. (A name cannot hold a slash, so the tag stays open.)
    void pathLabelShowsNameAsItIs_data() { addPanes(); }
    void pathLabelShowsNameAsItIs() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        createFolder(fixture.drives.native(QStringLiteral("c:\\<b>x &amp; y")));
        Pane p = pane(*fixture.form, upper);
        QVERIFY(highlightAfresh(p.folders, QStringLiteral("c:\\<b>x &amp; y")));

        pressOn(p.folders, Qt::RightButton);
        QCOMPARE(chosen(*fixture.form, upper), QStringLiteral("c:\\<b>x &amp; y"));
        QCOMPARE(p.path->textFormat(), Qt::PlainText);
        QCOMPARE(p.path->text(), QStringLiteral(" c:\\<b>x &amp; y"));
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    void otherButtonsChooseNothing_data() {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<int>("button");
        QTest::newRow("upper, left") << true << int(Qt::LeftButton);
        QTest::newRow("upper, middle") << true << int(Qt::MiddleButton);
        QTest::newRow("lower, left") << false << int(Qt::LeftButton);
        QTest::newRow("lower, middle") << false << int(Qt::MiddleButton);
    }
    void otherButtonsChooseNothing() {
        QFETCH(bool, upper);
        QFETCH(int, button);
        DataFixture fixture;
        Pane p = pane(*fixture.form, upper);
        QVERIFY(highlightAfresh(p.folders, QStringLiteral("c:\\data")));
        pressOn(p.folders, Qt::MouseButton(button));
        QCOMPARE(chosen(*fixture.form, upper), QString());
        QCOMPARE(p.path->text(), QString());
        QCOMPARE(p.files->rowCount(), 0);
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    void noHighlightChoosesCurrentFolder_data() { addPanes(); }
    void noHighlightChoosesCurrentFolder() {
        QFETCH(bool, upper);
        DataFixture fixture;
        Pane p = pane(*fixture.form, upper);
        p.folders->setPath(QStringLiteral("c:\\data"));
        p.folders->setCurrentRow(-1);
        QCOMPARE(p.folders->listIndex(), -1);
        pressOn(p.folders, Qt::RightButton);
        QCOMPARE(chosen(*fixture.form, upper), QStringLiteral("c:\\data"));
        QCOMPARE(p.files->rowCount(), 3);
    }

    // A drive root keeps its single backslash, in the label and in the paths of its files.
    void driveRoot_data() { addPanes(); }
    void driveRoot() {
        QFETCH(bool, upper);
        WindowFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("d:\\root.txt")), "12");
        Pane p = pane(*fixture.form, upper);
        chooseFolder(p.folders, QStringLiteral("d:\\"));
        QCOMPARE(chosen(*fixture.form, upper), QStringLiteral("d:\\"));
        QCOMPARE(p.path->text(), QStringLiteral(" d:\\"));
        QCOMPARE(fixture.form->PathWithBackslash, QStringLiteral("d:\\"));
        QCOMPARE(columnTexts(p.files, 0), QStringList{"root.txt"});
        QCOMPARE(columnTexts(p.files, 1), QStringList{"2"});
        QCOMPARE(fixture.toolkit.beeps, 0);
    }

    // A file of 2 GiB or more shows its true length.
    void largeFileLength() {
        WindowFixture fixture;
        QFile big(fixture.drives.native(QStringLiteral("c:\\big\\huge.iso")));
        createFile(big.fileName(), "");
        QVERIFY(big.resize(5'000'000'000)); // sparse: takes no room
        chooseFolder(fixture.form->dirUp, QStringLiteral("c:\\big"));
        QCOMPARE(columnTexts(fixture.form->lvwFilesUp, 1), QStringList{"5000000000"});
    }

    void folderWithoutMatchingFiles() {
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        chooseFolder(form.dirUp, QStringLiteral("c:\\data"));
        QCOMPARE(form.lvwFilesUp->rowCount(), 3);
        form.txtExtensieUp->setText(QStringLiteral("*.xyz"));
        pressOn(form.dirUp, Qt::RightButton);
        QCOMPARE(form.lvwFilesUp->rowCount(), 0);
        QCOMPARE(form.BronDirectorie, QStringLiteral("c:\\data"));
        QCOMPARE(form.lblPathUp->text(), QStringLiteral(" c:\\data"));
    }

    // The upper pane takes the search pattern as it stands, unchecked; the lower pane lists everything.
    void patterns() {
        DataFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("c:\\data\\ab.txt")), "x");
        frmDravelin& form = *fixture.form;
        form.txtExtensieUp->setText(QStringLiteral("a?.txt"));
        form.dirUp->setPath(QStringLiteral("c:\\data"));
        form.dirDown->setPath(QStringLiteral("c:\\data"));
        pressOn(form.dirUp, Qt::RightButton);
        pressOn(form.dirDown, Qt::RightButton);
        QCOMPARE(columnTexts(form.lvwFilesUp, 0), QStringList{"ab.txt"});
        QCOMPARE(columnTexts(form.lvwFilesDown, 0), (QStringList{".hidden", "a.txt", "ab.txt", "empty.bin"}));
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // The right press lists every attribute whatever the filter's check boxes say.
    void upperIgnoresTheCheckBoxes() {
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        chooseFolder(form.dirUp, QStringLiteral("c:\\data"));
        QCOMPARE(form.lvwFilesUp->rowCount(), 3);
        for (QCheckBox* box : form.chkFileBoxUp)
            QCOMPARE(box->checkState(), Qt::Unchecked);
    }

    void refillClearsCheckMarks() {
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        chooseFolder(form.dirUp, QStringLiteral("c:\\data"));
        form.lvwFilesUp->setChecked(0, true);
        form.lvwFilesUp->setChecked(2, true);
        pressOn(form.dirUp, Qt::RightButton);
        QCOMPARE(checkStates(form.lvwFilesUp),
                 (QList<Qt::CheckState>{Qt::Unchecked, Qt::Unchecked, Qt::Unchecked}));
    }

    // A folder that cannot be read: one beep, no message, and the program goes on.
    void unreadableFolderBeeps_data() { addPanes(); }
    void unreadableFolderBeeps() {
        QFETCH(bool, upper);
        DataFixture fixture;
        Pane p = pane(*fixture.form, upper);
        QVERIFY(highlightAfresh(p.folders, QStringLiteral("c:\\data")));
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\data"), 76);
        pressOn(p.folders, Qt::RightButton);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(p.path->text(), QString());
        QCOMPARE(p.files->rowCount(), 0);

        fixture.fs.failingFolders.clear();
        pressOn(p.folders, Qt::RightButton);
        QCOMPARE(p.files->rowCount(), 3);
        QCOMPARE(fixture.toolkit.beeps, 1);
    }

    // A folder that is found but cannot be listed: one beep, and the pane keeps showing the folder
    // chosen before, its path and its files.
    void unlistableFolderKeepsWhatThePaneShows_data() { addPanes(); }
    void unlistableFolderKeepsWhatThePaneShows() {
        QFETCH(bool, upper);
        DataFixture fixture;
        createFile(fixture.drives.native(QStringLiteral("c:\\closed\\secret.txt")), "x");
        Pane p = pane(*fixture.form, upper);
        QVERIFY(highlightAfresh(p.folders, QStringLiteral("c:\\data")));
        pressOn(p.folders, Qt::RightButton);
        const QStringList rowsBefore = columnTexts(p.files, 0);
        QCOMPARE(rowsBefore.size(), 3);

        fixture.fs.unlistableFolders.insert(QStringLiteral("c:\\closed"), host::errors::PermissionDenied);
        QVERIFY(highlight(p.folders, QStringLiteral("c:\\closed")));
        pressOn(p.folders, Qt::RightButton);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(p.path->text(), pathLabelText(QStringLiteral("c:\\data")));
        QCOMPARE(columnTexts(p.files, 0), rowsBefore);
    }

    // Only a failure of the file system beeps. A fault of the program reaches the caller instead of
    // passing for an unreadable folder. (The handler is called as the press calls it: a fault must not
    // unwind through Qt's own event handling.)
    void onlyFileSystemFailuresBeep_data() { addPanesAndFaults(); }
    void onlyFileSystemFailuresBeep() {
        QFETCH(bool, upper);
        QFETCH(bool, programFault);
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        Pane p = pane(form, upper);
        QVERIFY(highlightAfresh(p.folders, QStringLiteral("c:\\data")));
        failReading(fixture.fs, QStringLiteral("c:\\data"), programFault);
        const auto pressRightButton = [&] {
            upper ? form.dirUp_MouseDown(2, 0, 0, 0) : form.dirDown_MouseDown(2, 0, 0, 0);
        };
        if (programFault)
            QVERIFY_THROWS_EXCEPTION(std::logic_error, pressRightButton());
        else
            pressRightButton();
        QCOMPARE(fixture.toolkit.beeps, programFault ? 0 : 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(p.files->rowCount(), 0);
    }

    void lowerPathLabelBeforeTargetDoesNothing() {
        WindowFixture fixture;
        QTest::mouseClick(fixture.form->lblPathDown, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.beeps, 0);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
    }

    // After a target is chosen the click beeps and re-reads the folder, but the list view keeps its
    // rows until the next fill.
    void lowerPathLabelRereadsWithoutRefill() {
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        chooseFolder(form.dirDown, QStringLiteral("c:\\data"));
        const QStringList before = columnTexts(form.lvwFilesDown, 0);
        createFile(fixture.drives.native(QStringLiteral("c:\\data\\new.txt")), "n");

        QTest::mouseClick(form.lblPathDown, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QCOMPARE(columnTexts(form.lvwFilesDown, 0), before);
        QCOMPARE(form.DoelDirectorie, QStringLiteral("c:\\data"));
        QCOMPARE(form.lblPathDown->text(), QStringLiteral(" c:\\data"));
        QCOMPARE(form.filDown.listCount(), 4);

        form.FillFilesDownSub();
        QVERIFY(columnTexts(form.lvwFilesDown, 0).contains(QStringLiteral("new.txt")));
    }

    void lowerPathLabelWhenTargetIsGone() {
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        chooseFolder(form.dirDown, QStringLiteral("c:\\data"));
        fixture.fs.failingFolders.insert(QStringLiteral("c:\\data"), 76);
        QTest::mouseClick(form.lblPathDown, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.beeps, 1);
        QCOMPARE(fixture.toolkit.messages.size(), 0);
        QCOMPARE(form.lvwFilesDown->rowCount(), 3);
    }

    void newFolderDialog_data() {
        QTest::addColumn<bool>("withTarget");
        QTest::addColumn<QString>("initDir");
        QTest::newRow("no target chosen") << false << "C:\\";
        QTest::newRow("target chosen") << true << "c:\\data";
    }
    void newFolderDialog() {
        QFETCH(bool, withTarget);
        QFETCH(QString, initDir);
        DataFixture fixture;
        frmDravelin& form = *fixture.form;
        if (withTarget) {
            chooseFolder(form.dirDown, QStringLiteral("c:\\data"));
        }
        const int rows = form.lvwFilesDown->rowCount();
        QTest::mouseClick(form.cmdMapNew, Qt::LeftButton);
        QCOMPARE(fixture.toolkit.dialogFolders, QStringList{initDir});
        QCOMPARE(form.lvwFilesDown->rowCount(), rows);
        QCOMPARE(fixture.toolkit.beeps, 0);
    }
};

QTEST_MAIN(TestFoldersAndFiles)
#include "tst_folders_and_files.moc"
