// A tree pasted onto a stick that cannot hold all of it, through the real window on a real FAT or
// exFAT drive: what the stick cannot hold is all named as soon as the folders are listed, while Start
// can still be pressed; the folders that hold it stand out in the exclusion list, and marked there,
// Start copies the rest. Unmarked, Start ends with the first problem, nothing is written, and the panel
// shows its count, folders and drive figures as after any run.
#include "controls/ListBox.h"
#include "host/HostError.h"
#include "support/ImageDrive.h"
#include "support/PasteRuns.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace testing;

Q_DECLARE_METATYPE(testing::ImageKind)

namespace {

// Problems in three folders, and two folders the stick takes whole.
const QStringList sourceFiles{"top.txt",        "brieven/plan:1.txt", "brieven/ok.txt",
                              "foto/IMG_1.jpg", "foto/img_1.JPG",     "muziek/lied?.mp3",
                              "muziek/ok.mp3",  "rest/keep.txt",      "rest/diep/x.txt"};
const QStringList problemFolders{"c:\\src\\brieven", "c:\\src\\foto", "c:\\src\\muziek"};

QStringList everythingIn(const QString& nativeFolder) {
    QStringList found;
    for (const QString& folder : foldersPicture(nativeFolder))
        found.append(folder + QLatin1Char('/'));
    found.append(names(filesPicture(nativeFolder)));
    found.sort();
    return found;
}

// What the exclusion list shows: the entries that stand out, and those that are marked.
QStringList entries(const controls::ListBox& list, bool (controls::ListBox::*which)(int) const) {
    QStringList texts;
    for (int row = 0; row < list.count(); ++row)
        if ((list.*which)(row))
            texts.append(list.text(row));
    return texts;
}

} // namespace

class TestTreeOntoStick : public QObject {
    Q_OBJECT
private slots:
    void problemsShowBeforeStart_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::addColumn<bool>("marked");
        QTest::newRow("exFAT, the folders marked") << ImageKind::ExfatThroughFuse << true;
        QTest::newRow("exFAT, nothing marked") << ImageKind::ExfatThroughFuse << false;
        QTest::newRow("FAT, the folders marked") << ImageKind::FatThroughFuse << true;
    }
    void problemsShowBeforeStart() {
        QFETCH(ImageKind, kind);
        QFETCH(bool, marked);
        WindowFixture fixture;
        const ImageDrive stick(kind, fixture.drives.native(QStringLiteral("d:\\")));
        if (!stick.mounted())
            QSKIP(qPrintable(stick.whyNot()));
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), sourceFiles);
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
        QVERIFY(QDir().mkpath(target));
        requestCopy(fixture, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\dst"));

        PasteDriver driver(fixture);
        QStringList standingOut;
        QStringList markedBefore;
        bool listShown = false;
        driver.whenReady = [&] {
            frmDravelin& form = *fixture.form;
            listShown = form.fraMapsAndSubMaps->isVisible();
            standingOut = entries(*form.lstFindAllMaps, &controls::ListBox::isHighlighted);
            markedBefore = entries(*form.lstFindAllMaps, &controls::ListBox::isSelected);
            if (marked)
                for (const QString& folder : standingOut)
                    form.lstFindAllMaps->setSelected(form.lstFindAllMaps->row(folder), true);
        };
        QStringList shownAtTheEnd;
        driver.whenFinished = [&] {
            const frmDravelin& form = *fixture.form;
            shownAtTheEnd =
                QStringList{form.lblFilesCopied->text(), form.lblBronMap->text(), form.lblDoelMap->text(),
                            form.lblBytesMax->text().isEmpty() ? "" : "figures"};
        };
        driver.paste(1);

        const PanelView ready = driver.view(PanelState::Ready);
        QVERIFY(ready.start);
        QVERIFY(ready.end);
        QCOMPARE(
            lines(ready.status),
            (QStringList{"Druk op start om te beginnen of op End om te annuleren!",
                         "d:\\dst\\brieven\\plan:1.txt — Deze naam kan niet op het doelstation: een dubbele "
                         "punt (:)",
                         "d:\\dst\\foto\\IMG_1.jpg en d:\\dst\\foto\\img_1.JPG — Hoofdletters tellen niet op "
                         "het doelstation: deze twee bestanden worden één",
                         "d:\\dst\\muziek\\lied?.mp3 — Deze naam kan niet op het doelstation: een vraagteken "
                         "(?)"}));
        QVERIFY(listShown);
        QCOMPARE(standingOut, problemFolders);
        QVERIFY(markedBefore.isEmpty());
        if (marked) {
            QCOMPARE(driver.closingStatus, copySucceeded);
            QCOMPARE(everythingIn(target), (QStringList{"brieven/", "foto/", "muziek/", "rest/", "rest/diep/",
                                                        "rest/diep/x.txt", "rest/keep.txt", "top.txt"}));
        } else {
            QStringList expected =
                failureLines(host::errors::NameNotAllowed, QStringLiteral("d:\\dst\\brieven\\plan:1.txt"));
            expected[3] += QStringLiteral(": een dubbele punt (:)");
            QCOMPARE(lines(driver.closingStatus).mid(0, expected.size()), expected);
            // The panel as after any run: the count, the folders and the stick's figures.
            QCOMPARE(shownAtTheEnd, (QStringList{"0", "c:\\src", "d:\\dst", "figures"}));
            QCOMPARE(
                QDir(target).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                QStringList());
        }
    }
};

QTEST_MAIN(TestTreeOntoStick)
#include "tst_treeOntoStick.moc"
