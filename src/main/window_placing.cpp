#include "controls/FileListView.h"
#include "controls/ScaledStyle.h"
#include "main/frmDravelin.h"
#include "main/layout.h"
#include "main/scaling.h"

#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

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
    statusShrink_ = 0;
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
