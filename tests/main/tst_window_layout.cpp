
/*
 * Builds the real main window in a fixture for each test and compares its widgets with the rows of
 * layout::controls() and with literal texts, flags and colours. Widgets are reached in two ways,
 * by object name through find() and through the form's own members; one test ties a sample of the
 * members to their names. Tests that resize the window first wait until its size and the menu
 * bar's height have settled, because the client area that positions and captions depend on is what
 * the menu bar leaves over. Caption fit is then measured with each widget's own font.
 */
#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "main/layout.h"
#include "support/WindowFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

// The window as the layout tables draw it: every control by its name, in its place, with its texts.
namespace {

// A caption wrapped at its blanks onto two lines no wider than room, the blanks before its first word
// kept on the first, as a label draws them; none where it does not go.
QStringList wrappedInTwo(const QFontMetrics& metrics, const QString& caption, int room) {
    // Counts the leading blanks by comparing lengths with and without them. The search for a break
    // starts after them, so no break can leave a first line of blanks alone. For 20 blanks and
    // "Plak onder" it starts at 20 and finds the blank at 24, giving the indented "Plak" and then
    // "onder".
    const qsizetype firstWord =
        caption.size() - QString(caption).remove(QRegularExpression(QStringLiteral("^ +"))).size();
    // The first line grows and the second shrinks as i moves on, so the first break that fits is
    // the one with the shortest first line. Trimming the second line drops any further blanks at
    // the break.
    for (qsizetype i = firstWord; i < caption.size(); ++i) {
        QStringList lines{caption.left(i), caption.mid(i + 1).trimmed()};
        if (caption[i] == QLatin1Char(' ') && metrics.horizontalAdvance(lines[0]) <= room &&
            metrics.horizontalAdvance(lines[1]) <= room)
            return lines;
    }
    // Also reached for an empty caption, one of blanks only, or a single word such as " Pad",
    // which has no blank after its first word.
    return {};
}

} // namespace

// Each test makes its own WindowFixture, so text typed or entries added in one test are not there
// in the next. find() gives null for an unknown name, and its callers check that before using the
// widget.
class TestWindowLayout : public QObject {
    Q_OBJECT

    static QWidget* find(frmDravelin& form, const QString& name) { return form.findChild<QWidget*>(name); }

private slots:
    // Each control in its frame, at its place grown by the client area's factors: the client's width
    // over the drawn 1017 pixels, its height over the drawn 681 (15 twips to the pixel). In a window
    // a third larger each way than drawn: there the fonts follow it, where in one far smaller they keep
    // a size that reads and the captions take room from the lists (captionsFitTheirBoxes).
    void everyControlExistsInItsFrameAndPlace() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        // 1356 is 4/3 of the drawn 1017. 4/3 of 681 is 908, so a height of 930 leaves 22 pixels
        // over, out of which the menu bar takes its own height.
        form.resize(1356, 930);
        QTRY_COMPARE(form.size(), QSize(1356, 930));
        // The menu bar can wrap at another width, and its height decides the client's. Reading the
        // client before this has settled would give factors that the controls are not placed by.
        QTRY_COMPARE(form.menuBar()->height(), form.menuBar()->heightForWidth(form.width()));
        const QSize client = form.centralWidget()->size();
        // Pixels per twip, taken from the measured client, so the test doesn't depend on how high
        // the menu bar comes out. At a width of 1356 this is 1356 / 1017 / 15, about 0.089, and a
        // left edge of 120 twips belongs at 10.67 pixels.
        const double horizontal = client.width() / 1017.0 / 15;
        const double vertical = client.height() / 681.0 / 15;
        for (const layout::Control& row : layout::controls()) {
            const QString name = layout::objectName(row.name, row.index);
            QWidget* widget = find(form, name);
            QVERIFY2(widget != nullptr, qPrintable(name));
            // A row with an empty parent sits directly on the central widget, whose object name is
            // "client".
            const QString parentName = *row.parent ? QString::fromUtf8(row.parent) : QStringLiteral("client");
            QCOMPARE(widget->parentWidget()->objectName(), parentName);
            // Geometry is relative to the parent widget, as the places in the rows are, so no
            // offsets need adding up. The one pixel allowed below covers rounding: a width between
            // two rounded edges can differ by a pixel from the scaled width.
            const QRect place = widget->geometry();
            QVERIFY2(qAbs(place.left() - row.place.left * horizontal) <= 1, qPrintable(name));
            QVERIFY2(qAbs(place.top() - row.place.top * vertical) <= 1, qPrintable(name));
            QVERIFY2(qAbs(place.width() - row.place.width * horizontal) <= 1, qPrintable(name));
            QVERIFY2(qAbs(place.height() - row.place.height * vertical) <= 1, qPrintable(name));
            QCOMPARE(widget->toolTip(), QString::fromUtf8(row.tooltip));
        }
    }

    void membersAreTheNamedWidgets() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        QCOMPARE(form.fraUp->objectName(), QStringLiteral("fraUp"));
        // The number after the underscore is the index in the member array, so a lookup by name
        // and one by member must reach the same widget.
        QCOMPARE(form.cmdFileBoxUp[0]->objectName(), QStringLiteral("cmdFileBoxUp_0"));
        QCOMPARE(form.chkFileBoxUp[4]->objectName(), QStringLiteral("chkFileBoxUp_4"));
        QCOMPARE(form.Label2[1]->objectName(), QStringLiteral("Label2_1"));
        QCOMPARE(form.lblOpdracht[1]->objectName(), QStringLiteral("lblOpdracht_1"));
        QCOMPARE(form.lblPathDown->objectName(), QStringLiteral("lblPathDown"));
        QCOMPARE(form.dirDown->objectName(), QStringLiteral("dirDown"));
        QCOMPARE(form.lstFindAllMaps->objectName(), QStringLiteral("lstFindAllMaps"));
        QCOMPARE(form.cmdExcludeDirs->objectName(), QStringLiteral("cmdExcludeDirs"));
        QCOMPARE(form.mnuCopyUpIndexItem[2]->objectName(), QStringLiteral("mnuCopyUpIndexItem_2"));
        QCOMPARE(form.mnuPlakIndexItem[1]->objectName(), QStringLiteral("mnuPlakIndexItem_1"));
    }

    // The name column holds object names as find() expects them. Captions are compared exactly, so
    // leading and doubled blanks count.
    void captions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Sations up") << "Label2_0"
                                    << "Sations";
        QTest::newRow("Pad up has a leading blank") << "Label3_0"
                                                    << " Pad";
        QTest::newRow("Zoek") << "Label5"
                              << "Zoek";
        QTest::newRow("search button") << "cmdZoekUp"
                                       << "Start zoeken";
        QTest::newRow("archive") << "cmdFileBoxUp_0"
                                 << "Archive";
        QTest::newRow("read only") << "cmdFileBoxUp_3"
                                   << "Read only";
        QTest::newRow("system") << "cmdFileBoxUp_4"
                                << "System";
        QTest::newRow("select all") << "cmdSelectAllUp"
                                    << "Selecteer alle files";
        QTest::newRow("clear all") << "cmdUnSelectAllUp"
                                   << "Reset selectielijst";
        QTest::newRow("new folder") << "cmdMapNew"
                                    << "Nieuwe map aanmaken";
        QTest::newRow("clear marks") << "cmdPlakWisSelected"
                                     << "Wis de geslecteerde mappen";
        QTest::newRow("twenty blanks before Plak onder")
            << "lblPlakOnder" << QString(20, QLatin1Char(' ')) + QStringLiteral("Plak onder");
        QTest::newRow("files copied") << "Label16" << QString::fromUtf8("Files gekopiëerd");
        QTest::newRow("bytes") << "Label18"
                               << "Bytes:Maximaal";
        QTest::newRow("exclude, two blanks after the parenthesis")
            << "cmdExcludeDirs"
            << QString::fromUtf8("Mappen en submappen (  Mappen op de lijst uitsluiten om te kopiëren )");
        QTest::newRow("End") << "cmdPlakEnd"
                             << "End";
    }
    // Rows may name only labels and buttons, since whatever is not a QLabel is read as a
    // QAbstractButton. A button that is too narrow shows its caption with a line break, so these
    // rows also require the listed buttons to fit theirs on one line at the starting size.
    void captions() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        testing::WindowFixture fixture;
        QWidget* widget = find(*fixture.form, name);
        QVERIFY2(widget != nullptr, qPrintable(name));
        if (auto* label = qobject_cast<QLabel*>(widget))
            QCOMPARE(label->text(), caption);
        else
            QCOMPARE(qobject_cast<QAbstractButton*>(widget)->text(), caption);
    }

    // Labels show names and figures as they are, never as markup.
    void everyLabelShowsPlainText() {
        testing::WindowFixture fixture;
        const QList<QLabel*> labels = fixture.form->findChildren<QLabel*>();
        // Without this, a window with no labels at all would pass, as the loop would have nothing
        // to check.
        QVERIFY(!labels.isEmpty());
        // A QLabel left at its default format guesses from the text, and would show a name like
        // "<b>x</b>" as a bold x.
        for (const QLabel* label : labels)
            QVERIFY2(label->textFormat() == Qt::PlainText, qPrintable(label->objectName()));
    }

    void toolTipsWithTheirBlanks() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        // There are two blanks before the asterisks here and three before "Rechtermuisknop" in the
        // exclusion list's tip. Both are part of the expected text.
        QCOMPARE(form.dirUp->toolTip(),
                 QStringLiteral("Linkermuisknop: Bladeren in directorielijst  *** "
                                "Rechtermuisknop: Selecteer map en laad filenamenlijst."));
        QCOMPARE(form.dirDown->toolTip(), form.dirUp->toolTip());
        QVERIFY(form.lstFindAllMaps->toolTip().contains(QStringLiteral("zien!   Rechtermuisknop:")));
        QCOMPARE(form.txtExtensieUp->toolTip(),
                 QStringLiteral("Dit is om de files van de directorie boven op te zoeken ( gefilterd )."));
        QCOMPARE(form.chkFileBoxUp[2]->toolTip(), form.txtExtensieUp->toolTip());
    }

    void panelsHiddenAtStart() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        // isHidden() tells whether the widget itself was hidden, whatever its parents do, while
        // isVisible() also needs every parent to be shown. The two checks on the visible frames
        // therefore hold only once the fixture has shown the window.
        QVERIFY(form.fraPlak->isHidden());
        QVERIFY(!form.fraPlak->isEnabled());
        QVERIFY(form.fraMapsAndSubMaps->isHidden());
        QVERIFY(form.fraUp->isVisible());
        QVERIFY(form.fraDown->isVisible());
    }

    void controlKinds() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        // At most 255 characters can be typed (the source box of the paste panel, which is disabled
        // here, is typed into by the paste run's tests).
        form.txtExtensieUp->clear();
        // Typed rather than set, to go the way a user's input does. The box is cleared first
        // because text already in it would count towards the 255; of the 300 sevens, the last 45
        // must be refused.
        QTest::keyClicks(form.txtExtensieUp, QString(300, QLatin1Char('7')));
        QCOMPARE(form.txtExtensieUp->text(), QString(255, QLatin1Char('7')));
        QVERIFY(form.txtPlakStatus->isReadOnly());
        QVERIFY(form.txtPlakSelectedMap->isReadOnly());
        QCOMPARE(form.pgbPlakDirs->maximum(), 100);
        QCOMPARE(form.pgbPlakFiles->minimum(), 0);
        // The exclusion list keeps its entries in order, whatever order they come in.
        form.lstFindAllMaps->addText(QStringLiteral("c:\\b"));
        form.lstFindAllMaps->addText(QStringLiteral("c:\\a"));
        // "c:\b" was added first, so "c:\a" at index 0 shows that the list sorts on insertion.
        QCOMPARE(form.lstFindAllMaps->text(0), QStringLiteral("c:\\a"));
        // In this mode a click toggles one entry and leaves the others selected.
        QCOMPARE(form.lstFindAllMaps->selectionMode(), QAbstractItemView::MultiSelection);
        for (controls::FileListView* view : {form.lvwFilesUp, form.lvwFilesDown}) {
            QCOMPARE(view->model()->columnCount(), 3);
            QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Filenaam"));
            QCOMPARE(view->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Bytes"));
            QCOMPARE(view->model()->headerData(2, Qt::Horizontal).toString(),
                     QStringLiteral("Datum en tijd"));
        }
        for (QCheckBox* box : form.chkFileBoxUp)
            QCOMPARE(box->checkState(), Qt::Unchecked);
    }

    void menusInOrder() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        const QList<QAction*> bar = form.menuBar()->actions();
        QCOMPARE(bar.size(), 4);
        // The first three entries open menus and are compared through their menuAction(). Help is
        // a plain action on the bar without a menu of its own.
        QCOMPARE(bar[0], form.mnuMenuItem->menuAction());
        QCOMPARE(bar[1], form.mnuCopyItem->menuAction());
        QCOMPARE(bar[2], form.mnuPlakItem->menuAction());
        QCOMPARE(bar[3], form.mnuHelpItem);
        QCOMPARE(form.mnuMenuItem->title(), QStringLiteral("Menu"));
        QCOMPARE(form.mnuCopyItem->title(), QString::fromUtf8("Kopiëer"));
        QCOMPARE(form.mnuPlakItem->title(), QStringLiteral("Plakken"));
        QCOMPARE(form.mnuHelpItem->text(), QStringLiteral("Help"));
        QCOMPARE(form.mnuMenuItem->actions(), QList<QAction*>{form.mnuExitItem});
        QCOMPARE(form.mnuExitItem->text(), QStringLiteral("Exit"));
        QCOMPARE(form.mnuCopyItem->actions().size(), 3);
        // The items of the copy and paste menus are numbered from 1, so index 1 is the first
        // entry.
        QCOMPARE(form.mnuCopyUpIndexItem[1]->text(), QString::fromUtf8("Kopiëer boven de map."));
        QCOMPARE(form.mnuCopyUpIndexItem[2]->text(),
                 QString::fromUtf8("Kopiëer boven de map en alle submappen."));
        QCOMPARE(form.mnuCopyUpIndexItem[3]->text(),
                 QString::fromUtf8("Kopiëer boven alle geselecteerde files."));
        QCOMPARE(form.mnuPlakItem->actions().size(), 2);
        QCOMPARE(form.mnuPlakIndexItem[1]->text(),
                 QStringLiteral("Plak al het geselecteerde en schrijf eventuele oude files over."));
        QCOMPARE(form.mnuPlakIndexItem[2]->text(),
                 QStringLiteral(
                     "Plak al het geselecteerde als nodig is en schrijf indien nodig oude files over."));
    }

    void windowProperties() {
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        QCOMPARE(form.windowTitle(), QStringLiteral("Dravelin"));
        const Qt::WindowFlags flags = form.windowFlags();
        // Qt adds its usual title bar buttons unless this flag is set. With it, only the hints
        // that are named apply: here a title, but no system menu and no close, minimise or
        // maximise button.
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(flags.testFlag(Qt::WindowTitleHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QCOMPARE(form.palette().color(QPalette::Window), QColor(64, 0, 0));
        // The frames keep the grey of the toolkit.
        QVERIFY(form.fraUp->palette().color(QPalette::Window) != QColor(64, 0, 0));
        QCOMPARE(form.lblPathUp->palette().color(QPalette::Window), QColor(224, 224, 224));
        QCOMPARE(form.Label3[1]->palette().color(QPalette::Window), QColor(224, 224, 224));
        QVERIFY(form.lblPathDown->font().bold());
        QVERIFY(form.Label2[0]->font().bold());
        QVERIFY(form.Label7->font().italic());
        QVERIFY(form.cmdExcludeDirs->font().bold());
        QVERIFY(!form.cmdPlakStart->font().bold());
        QCOMPARE(form.Label10->frameShape(), QFrame::NoFrame);
        QCOMPARE(form.Label11->frameShape(), QFrame::Box);
        QCOMPARE(form.lblDiskSpaceFreeUp->frameShape(), QFrame::Box);
    }

    // Every fixed caption must fit in its box at the chosen fonts, whole: nothing is cut off on the
    // screen, also in a window far lower or narrower than drawn, where the captions keep a font that
    // reads and take the room they need from the lists. A button too narrow for its caption on one line
    // shows it on two where it is high enough.
    void captionsFitTheirBoxes_data() {
        QTest::addColumn<QSize>("window");
        // A default QSize is invalid, which the test takes to mean that the window keeps its
        // starting size.
        QTest::newRow("as started") << QSize();
        QTest::newRow("1300 × 350") << QSize(1300, 350);
        QTest::newRow("450 × 700") << QSize(450, 700);
    }
    void captionsFitTheirBoxes() {
        QFETCH(QSize, window);
        testing::WindowFixture fixture;
        frmDravelin& form = *fixture.form;
        if (window.isValid()) {
            form.resize(window);
            QTRY_COMPARE(form.size(), window);
            // A narrow window may wrap the menu bar onto more rows, which takes height from the
            // captions, so the boxes are measured only after that.
            QTRY_COMPARE(form.menuBar()->height(), form.menuBar()->heightForWidth(form.width()));
        }
        for (const layout::Control& row : layout::controls()) {
            // Rows without a caption have nothing to fit, and a file list's caption is not
            // measured here.
            if (!*row.caption || row.kind == layout::Kind::FileListView)
                continue;
            QWidget* widget = find(form, layout::objectName(row.name, row.index));
            const QString caption = QString::fromUtf8(row.caption);
            const QFontMetrics metrics(widget->font());
            // Scaling alone would go below this: the 11 pixel font at a width of 450 would come to
            // 11 × 450 / 1017, about 5 pixels. A font sized in points fails too, as its
            // pixelSize() is -1.
            QVERIFY2(widget->font().pixelSize() >= 8, qPrintable(caption));
            // A button on the lines it shows; a label drawn two lines high may wrap, and on one line
            // shows its blanks too.
            QStringList lines{caption};
            if (auto* button = qobject_cast<QPushButton*>(widget)) {
                lines = button->text().split(QLatin1Char('\n'));
                // A line break may only take the place of a single blank, so joining the lines
                // with blanks must give back the caption of the row, with no word lost or changed.
                QCOMPARE(lines.join(QLatin1Char(' ')), caption);
            }
            // Four pixels of the width are kept clear of text, and two of the height further down.
            const int room = widget->width() - 4;
            // 600 twips are 40 pixels as drawn, the height from which a label counts as having two
            // lines. Buttons are left out because their line breaks are already in their text.
            const bool wraps = !qobject_cast<QPushButton*>(widget) && row.place.height >= 600 &&
                               metrics.horizontalAdvance(caption) > room;
            if (wraps)
                lines = wrappedInTwo(metrics, caption, room);
            // wrappedInTwo() returns an empty list when no break fits. The loop below would pass
            // over that without a failure, so it has to be caught here.
            QVERIFY2(!lines.isEmpty(), qPrintable(caption));
            for (const QString& line : lines)
                QVERIFY2(metrics.horizontalAdvance(line) <= room, qPrintable(caption));
            // The first line takes the font's height and each further one a line spacing, so two
            // lines need height() + lineSpacing().
            QVERIFY2(metrics.height() + int(lines.size() - 1) * metrics.lineSpacing() <= widget->height() - 2,
                     qPrintable(caption));
        }
    }
};

// Creates the application object before any widget is made, then runs each private slot, once for
// every row of its _data function if it has one. The .moc include has to follow because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestWindowLayout)
#include "tst_window_layout.moc"
