// The real window on a 1920 × 1080 screen, the size on which the layout once filled only its top-left
// corner: places, sizes and fonts grow by one factor, and the restored window is centred.
#include "main/scaling.h"
#include "support/WindowFixture.h"

#include "controls/FileListView.h"
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

class TestWindowOnScreen : public QObject {
    Q_OBJECT
private slots:
    void screenIsTheConfiguredOne() {
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 1920, 1080));
    }

    void placesSizesAndFontsGrowTogether() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        const layout::Scale scale(1.40625);
        for (const layout::Control& row : layout::controls()) {
            const QString name = layout::objectName(row.name, row.index);
            const QWidget* widget = form.findChild<QWidget*>(name);
            QVERIFY2(widget != nullptr, qPrintable(name));
            QCOMPARE(widget->geometry(), scale.rect(row.place));
        }
        // The lower pane ends where it ended on 1024 × 768, grown by the same factor: 673 pixels then.
        QCOMPARE(form.fraDown->geometry().bottom() + 1, 946);
        QCOMPARE(form.font().pixelSize(), 15);            // 11 as drawn
        QCOMPARE(form.lblPathUp->font().pixelSize(), 23); // 16 as drawn, 22.5 rounded
        QCOMPARE(form.lvwFilesUp->columnWidth(1), scale.pixels(1080));
    }

    void restoredWindowIsCentred() {
        testing::WindowFixture fixture;
        fixture.form->showNormal();
        QCOMPARE(fixture.form->geometry(), QRect(352, 131, 1215, 818));
    }
};

int main(int argc, char* argv[]) {
    // One offscreen screen of 1920 × 1080, given before the QApplication exists.
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly))
        return 1;
    file.write(R"({"screens": [{"name": "wide", "x": 0, "y": 0, "width": 1920, "height": 1080,
                  "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    file.close();
    qputenv("QT_QPA_PLATFORM", QByteArrayLiteral("offscreen:configfile=") + QFile::encodeName(config));
    QApplication app(argc, argv);
    TestWindowOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_on_screen.moc"
