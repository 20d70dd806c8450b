#include "controls/FileListView.h"
#include "controls/ScaledStyle.h"
#include "main/frmDravelin.h"
#include "main/layout.h"
#include "main/scaling.h"

#include <QEvent>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// Fonts in pixels at 15 twips to the pixel, grown with the window: the captions were drawn for these
// sizes and must fit their boxes (a button of the filter is 17 pixels high). A caption that would still
// be cut off gets a smaller size.
constexpr int basePixels = 11;
constexpr int pathPixels = 16;
constexpr int smallestPixels = 8;
// Narrow faces first, close to the face the window was drawn with; the toolkit's own face otherwise.
const QStringList fontFamilies{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("Nimbus Sans")};

QFont drawnFont(int pixels) {
    QFont font;
    font.setFamilies(fontFamilies);
    font.setPixelSize(pixels);
    return font;
}

// The font the row was drawn with, at the window's size.
QFont fontOf(const layout::Control& row, const layout::Scale& scale) {
    QFont font = drawnFont(scale.fontPixels(row.flags & layout::PathLook ? pathPixels : basePixels));
    font.setBold((row.flags & (layout::PathLook | layout::Bold | layout::BoldItalic)) != 0);
    font.setItalic((row.flags & layout::BoldItalic) != 0);
    return font;
}

// Makes the widget's font small enough that its caption fits in its box on the lines the box has room for.
// A label wraps at blanks; a button's caption stays on one line, however high the button.
void fitCaption(QWidget* widget, const QString& caption, int smallest) {
    QFont font = widget->font();
    const int room = widget->width() - 6; // borders and the toolkit's margins
    const bool wraps = qobject_cast<QLabel*>(widget) != nullptr;
    for (;;) {
        const QFontMetrics metrics(font);
        const int lines = wraps ? qMax(1, (widget->height() - 2) / metrics.lineSpacing()) : 1;
        const bool fits = metrics.horizontalAdvance(caption.trimmed()) <= room * lines &&
                          metrics.height() <= widget->height() - 2;
        if (fits || font.pixelSize() <= smallest)
            break;
        font.setPixelSize(font.pixelSize() - 1);
    }
    widget->setFont(font);
}

// The columns of a file list keep their share of its width: the name three quarters, as the start-up
// made it, and the lengths theirs.
void keepColumnShares(controls::FileListView* view, int widthBefore) {
    if (widthBefore <= 0 || widthBefore == view->width())
        return;
    const double grown = double(view->width()) / widthBefore;
    for (int column = 0; column + 1 < view->model()->columnCount(); ++column)
        view->setColumnWidth(column, qRound(view->columnWidth(column) * grown));
}

} // namespace

// Lays each control out by the client area's size: widths and horizontal places by its width, heights
// and vertical places by its height, fonts, icons, check boxes and scroll bars by the smaller of the two.
void frmDravelin::placeControls() {
    const layout::Scale scale = layout::Scale::forClient(centralWidget()->size());
    scaledStyle_->setFactor(scale.smaller());
    // Each control is placed by its edges in the client area, then made relative to its frame: a
    // control that ends where its frame ends, in twips, then ends there in pixels too.
    QHash<const QWidget*, QPoint> twipsInClient{{centralWidget(), QPoint(0, 0)}};
    for (const auto& [widget, row] : placed_) {
        const int widthBefore = widget->width();
        const QPoint frame = twipsInClient.value(widget->parentWidget());
        const QPoint origin = frame + QPoint(row->place.left, row->place.top);
        twipsInClient.insert(widget, origin);
        const QRect place = scale.rect({origin.x(), origin.y(), row->place.width, row->place.height})
                                .translated(-scale.x(frame.x()), -scale.y(frame.y()));
        // A fixed size spares a layout request for every new caption, which the paste panel sets after
        // every file.
        widget->setFixedSize(place.size());
        widget->move(place.topLeft());
        widget->setFont(fontOf(*row, scale));
        if (*row->caption && (row->kind == layout::Kind::Label || row->kind == layout::Kind::Button))
            fitCaption(widget, QString::fromUtf8(row->caption), scale.fontPixels(smallestPixels));
        if (auto* view = qobject_cast<controls::FileListView*>(widget))
            keepColumnShares(view, widthBefore);
    }
    // Every control stands at its drawn place again; the status box grows from there.
    statusGrowth_ = 0;
    fitStatusBox();
    const QFont menuFont = drawnFont(layout::Scale::forMenuBar(size()).fontPixels(basePixels));
    menuBar()->setFont(menuFont);
    for (QMenu* menu : {mnuMenuItem, mnuCopyItem, mnuPlakItem})
        menu->setFont(menuFont);
}

bool frmDravelin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        placeControls();
    return QMainWindow::eventFilter(watched, event);
}

namespace {

// The height the text of a multi-line box takes, wrapped as the box wraps it, with the box's frame.
int heightForText(const QPlainTextEdit& box) {
    const QTextDocument& document = *box.document();
    const qreal margin = document.documentMargin();
    const qreal lineWidth = box.viewport()->width() - 2 * margin;
    qreal height = 2 * margin;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        QTextLayout lines(block.text(), box.font());
        lines.setTextOption(document.defaultTextOption());
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
            line.setLineWidth(lineWidth);
            height += line.height();
        }
        lines.endLayout();
    }
    return qCeil(height) + box.height() - box.viewport()->height();
}

} // namespace

// The status box was drawn one line high. A status of more lines makes it higher, downwards: the
// panel grows over the lower pane with it, and the buttons under the box and the exclusion list under
// the panel move down, so nothing covers anything. It grows no further than the window's bottom, or
// while the exclusion list is shown, than the list can move; beyond that, the box scrolls.
void frmDravelin::fitStatusBox() {
    if (txtPlakStatus == nullptr || fraPlak == nullptr || fraMapsAndSubMaps == nullptr)
        return;
    const int drawnHeight = txtPlakStatus->height() - statusGrowth_;
    // While the exclusion list is shown, the panel grows no further than the list can move down.
    const QWidget* lowest =
        fraMapsAndSubMaps->isVisible() ? static_cast<QWidget*>(fraMapsAndSubMaps) : fraPlak;
    const int room = centralWidget()->height() - (lowest->geometry().bottom() + 1 - statusGrowth_);
    const int growth = std::clamp(heightForText(*txtPlakStatus) - drawnHeight, 0, std::max(room, 0));
    const int change = growth - statusGrowth_;
    if (change != 0) {
        statusGrowth_ = growth;
        txtPlakStatus->setFixedHeight(drawnHeight + growth);
        fraPlak->setFixedHeight(fraPlak->height() + change);
        for (QWidget* below : {static_cast<QWidget*>(cmdPlakStart), static_cast<QWidget*>(cmdPlakStop),
                               static_cast<QWidget*>(cmdPlakEnd), static_cast<QWidget*>(cmdExcludeDirs),
                               static_cast<QWidget*>(fraMapsAndSubMaps)})
            below->move(below->x(), below->y() + change);
    }
    txtPlakStatus->verticalScrollBar()->setValue(0);
}
