// The real window on the screens people have: maximised, the layout fills its client area, widths and
// horizontal places by the width, heights and vertical places by the height, and fonts, icons, check
// boxes and scroll bars by the smaller of the two; it follows the window when its size changes.
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "main/layout.h"
#include "main/scaling.h"
#include "support/OffscreenScreens.h"
#include "support/WindowFixture.h"

#include "controls/FileListView.h"
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>

#include <algorithm>

namespace {

// The client area the layout was drawn for, in pixels: the frames and a margin of 8 on every side.
constexpr double drawnWidth = 1017;
constexpr double drawnHeight = 681;

QWidget* control(frmDravelin& form, const layout::Control& row) {
    return form.findChild<QWidget*>(layout::objectName(row.name, row.index));
}

// What a style draws at its own size: the application's, which the dialogs and message boxes keep.
int ownMetric(QStyle::PixelMetric metric) {
    return QApplication::style()->pixelMetric(metric);
}

// The factor of the fonts: the smaller of the two, but never below 8 pixels for the drawn 11.
double fontFactorOf(double smaller) {
    return std::max(smaller, 8.0 / 11);
}

int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line.trimmed()));
    return widest;
}

// Fills the client area, each axis by its own factor, and cuts nothing off. Where the fonts would fall
// below 8 pixels (a window far lower or narrower than drawn), they stay at 8, and the rows and columns
// of captions take the room they need from the lists and margins beside them: the frames still fill
// the client with the same margin on either side.
void checkFillsTheClient(frmDravelin& form) {
    const QSize client = form.centralWidget()->size();
    const double horizontal = client.width() / drawnWidth;
    const double vertical = client.height() / drawnHeight;
    const double smaller = std::min(horizontal, vertical);
    const double fontFactor = fontFactorOf(smaller);

    const QRect upper = form.fraUp->geometry();
    const QRect lower = form.fraDown->geometry();
    if (fontFactor == smaller) {
        QVERIFY(qAbs(upper.left() - 8 * horizontal) <= 1);
        QVERIFY(qAbs(upper.top() - 8 * vertical) <= 1);
    }
    QVERIFY(qAbs(client.width() - (upper.right() + 1) - upper.left()) <= 1);
    QVERIFY(qAbs(client.height() - (lower.bottom() + 1) - upper.top()) <= 1);

    for (const layout::Control& row : layout::controls()) {
        const QWidget* widget = control(form, row);
        QVERIFY2(widget->parentWidget()->rect().contains(widget->geometry()), row.name);
    }

    // Fonts by the smaller factor: 11 pixels as drawn, the path labels 16, the menu bar as the window.
    QCOMPARE(form.lstDrivesUp->font().pixelSize(), qRound(11 * fontFactor));
    QCOMPARE(form.lvwFilesDown->font().pixelSize(), qRound(11 * fontFactor));
    QCOMPARE(form.lblPathUp->font().pixelSize(), qRound(16 * fontFactor));
    QVERIFY(qAbs(form.menuBar()->font().pixelSize() - 11 * fontFactor) <= 1.5);

    // Check boxes, icons and scroll bars grow with the captions, and stay inside their controls.
    QCheckBox* box = form.chkFileBoxUp[0];
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QCOMPARE(indicator.width(), qRound(ownMetric(QStyle::PM_IndicatorWidth) * fontFactor));
    QVERIFY(box->rect().contains(indicator));
    const int icon = qRound(ownMetric(QStyle::PM_SmallIconSize) * fontFactor);
    QCOMPARE(form.dirUp->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, form.dirUp), icon);
    QCOMPARE(form.dirUp->item(0)->icon().actualSize(QSize(icon, icon)), QSize(icon, icon));
    QCOMPARE(form.lvwFilesUp->verticalScrollBar()->sizeHint().width(),
             qRound(ownMetric(QStyle::PM_ScrollBarExtent) * fontFactor));

    // Both file lists' headers in the lists' font, and no higher than a line of it and the style's
    // margins, grown as the rest.
    for (controls::FileListView* view : {form.lvwFilesUp, form.lvwFilesDown}) {
        const QHeaderView* header = view->horizontalHeader();
        QCOMPARE(header->font().pixelSize(), view->font().pixelSize());
        const int margins = 2 * qRound(ownMetric(QStyle::PM_HeaderMargin) * fontFactor) + 2;
        QVERIFY2(header->height() <= QFontMetrics(header->font()).height() + margins,
                 qPrintable(view->objectName() + QLatin1Char(' ') + QString::number(header->height())));
    }
    QCOMPARE(form.lvwFilesDown->horizontalHeader()->height(), form.lvwFilesUp->horizontalHeader()->height());

    // Every fixed caption fits its box whole: a label on the lines it has room for, a button on the
    // lines it shows (two where it is too narrow for one and high enough for two).
    for (const layout::Control& row : layout::controls()) {
        if (!*row.caption || row.kind == layout::Kind::FileListView)
            continue;
        const QWidget* widget = control(form, row);
        const QString caption = QString::fromUtf8(row.caption);
        const QFontMetrics metrics(widget->font());
        if (const auto* button = qobject_cast<const QPushButton*>(widget)) {
            const QString shown = button->text();
            QCOMPARE(QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')), caption);
            const int lines = int(shown.count(QLatin1Char('\n'))) + 1;
            QVERIFY2(widestLine(metrics, shown) <= widget->width() - 4, qPrintable(caption));
            QVERIFY2(metrics.height() + (lines - 1) * metrics.lineSpacing() <= widget->height() - 2,
                     qPrintable(caption));
            continue;
        }
        const int lines = std::max(1, (widget->height() - 2) / metrics.lineSpacing());
        // On one line a label shows its blanks too.
        const QString shown = lines > 1 ? caption.trimmed() : caption;
        QVERIFY2(metrics.horizontalAdvance(shown) <= lines * (widget->width() - 4), qPrintable(caption));
        QVERIFY2(metrics.height() <= widget->height() - 2, qPrintable(caption));
    }
}

// No fixed caption is shrunk below 8 pixels to fit: on a screen of 800 × 600 and up, and on the odd
// shapes of a window far lower or narrower than drawn.
void checkCaptionsReadable(frmDravelin& form) {
    for (const layout::Control& row : layout::controls()) {
        if (*row.caption && row.kind != layout::Kind::FileListView)
            QVERIFY2(control(form, row)->font().pixelSize() >= 8, row.caption);
    }
}

// A new size of the window gives the menu bar the font of that size, and the client area what is left
// under it: the places follow in two steps, the second after the events of the first.
void waitForPlaces(frmDravelin& form) {
    QTRY_COMPARE(form.menuBar()->height(), form.menuBar()->heightForWidth(form.width()));
}

// Shows the window maximised on the screen, as a window manager does.
void maximiseOn(frmDravelin& form, QScreen* screen) {
    form.hide();
    form.setScreen(screen);
    form.setGeometry(layout::Scale::restoredWindow(screen->availableGeometry()));
    form.showMaximized();
    const QRect available = screen->availableGeometry();
    QTRY_VERIFY(form.isMaximized() && available.contains(form.geometry()) &&
                form.width() >= available.width() - 8 && form.height() >= available.height() - 8);
    waitForPlaces(form);
}

// Where every control stands and how large its font is.
QList<QPair<QRect, int>> placesAndFonts(frmDravelin& form) {
    QList<QPair<QRect, int>> seen;
    for (const layout::Control& row : layout::controls()) {
        const QWidget* widget = control(form, row);
        seen.append({widget->geometry(), widget->font().pixelSize()});
    }
    return seen;
}

} // namespace

class TestWindowOnScreen : public QObject {
    Q_OBJECT
private slots:
    void fillsTheMaximisedWindow_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("800 × 600: everything shrinks, nothing is cut off") << "800x600";
        QTest::newRow("1366 × 768") << "1366x768";
        QTest::newRow("1920 × 1080") << "1920x1080";
        QTest::newRow("2560 × 1440") << "2560x1440";
        QTest::newRow("3840 × 2160 at a pixel ratio of 2") << "3840x2160@2";
        QTest::newRow("1300 × 350: low, the rows of captions take room from the lists") << "wide 1300x350";
        QTest::newRow("450 × 700: narrow, the columns of captions take room from the lists")
            << "tall 450x700";
    }
    void fillsTheMaximisedWindow() {
        QFETCH(QString, screen);
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        QScreen* shown = testing::screenNamed(screen);
        maximiseOn(form, shown);
        checkFillsTheClient(form);
        checkCaptionsReadable(form);
        // Qt's high-DPI scaling does the rest: twice the device pixels each way.
        QCOMPARE(form.devicePixelRatio(), shown->devicePixelRatio());
    }

    // Each new size lays the window out anew, and coming back to a size gives the same places and fonts.
    void followsTheWindowWhenItsSizeChanges() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        const QSize start = form.size();
        waitForPlaces(form);
        const auto before = placesAndFonts(form);
        for (const QSize size :
             {QSize(1300, 760), QSize(640, 420), QSize(1300, 350), QSize(450, 700), QSize(900, 740), start}) {
            form.resize(size);
            QTRY_COMPARE(form.size(), size);
            waitForPlaces(form);
            checkFillsTheClient(form);
            // The name column keeps the three quarters of the file list that the start-up gave it.
            QVERIFY(qAbs(form.lvwFilesUp->columnWidth(0) - form.lvwFilesUp->width() * 3 / 4) <= 3);
        }
        QCOMPARE(placesAndFonts(form), before);
    }

    // The restored window keeps its drawn share of the primary screen, centred.
    void restoredWindowIsCentred() {
        testing::WindowFixture fixture;
        fixture.form->showNormal();
        QCOMPARE(fixture.form->screen(), QGuiApplication::primaryScreen());
        QCOMPARE(fixture.form->geometry(), QRect(106, 93, 1153, 582));
    }
};

int main(int argc, char* argv[]) {
    const QTemporaryDir folder;
    // The platform takes the screen whose name sorts first as its primary one: 1366 × 768.
    if (!testing::useOffscreenScreens(folder, {{"1366x768", {1366, 768}},
                                               {"1920x1080", {1920, 1080}},
                                               {"2560x1440", {2560, 1440}},
                                               {"800x600", {800, 600}},
                                               {"3840x2160@2", {3840, 2160}, 2},
                                               {"wide 1300x350", {1300, 350}},
                                               {"tall 450x700", {450, 700}}}))
        return 1;
    QApplication app(argc, argv);
    TestWindowOnScreen test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_window_on_screen.moc"
