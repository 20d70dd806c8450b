#include "controls/FileListView.h"
#include "controls/ScaledStyle.h"
#include "main/elastic_axis.h"
#include "main/frmDravelin.h"
#include "main/layout.h"
#include "main/scaling.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStringList>
#include <QStyle>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Fonts in pixels at 15 twips to the pixel, grown with the window: the captions were drawn for these
// sizes and must fit their boxes (a button of the filter is 17 pixels high). A caption that would still
// be cut off gets a smaller size.
constexpr int basePixels = 11;
constexpr int pathPixels = 16;
constexpr int smallestPixels = 8;
// A label or button drawn this high has room for its caption on two lines.
constexpr int twoLineTwips = 495;
// Narrow faces first, close to the face the window was drawn with; the toolkit's own face otherwise.
const QStringList fontFamilies{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("Nimbus Sans")};

QFont drawnFont(int pixels) {
    QFont font;
    font.setFamilies(fontFamilies);
    font.setPixelSize(pixels);
    return font;
}

// How much the fonts grow with the window: by the smaller of its factors, but never below a size that
// reads (8 pixels for the drawn 11), however low or narrow the window is; the axes make room for it.
constexpr double readableFactor = double(smallestPixels) / basePixels;
double fontFactorOf(const layout::Scale& scale) {
    return std::max(scale.smaller(), readableFactor);
}

int fontPixels(int drawnPixels, double factor) {
    return std::max(1, qRound(drawnPixels * factor));
}

// The font the row was drawn with, at the window's size.
QFont fontOf(const layout::Control& row, double factor) {
    QFont font = drawnFont(fontPixels(row.flags & layout::PathLook ? pathPixels : basePixels, factor));
    font.setBold((row.flags & (layout::PathLook | layout::Bold | layout::BoldItalic)) != 0);
    font.setItalic((row.flags & layout::BoldItalic) != 0);
    return font;
}

// The widest of the text's lines as they are drawn: blanks at the start of a line stand, blanks at its
// end take no room.
int widestLine(const QFontMetrics& metrics, const QString& text) {
    int widest = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        while (line.endsWith(QLatin1Char(' ')))
            line.chop(1);
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    return widest;
}

// The caption on two lines, broken at the blank that leaves the narrower of them; as it is where it
// has no blank. Blanks before its first word stay with that word, as a wrapping label keeps them.
QString onTwoLines(const QFontMetrics& metrics, const QString& caption) {
    QString best = caption;
    qsizetype firstWord = 0;
    while (firstWord < caption.size() && caption[firstWord] == QLatin1Char(' '))
        ++firstWord;
    for (qsizetype i = firstWord; i < caption.size(); ++i) {
        if (caption[i] != QLatin1Char(' '))
            continue;
        QString broken = caption.left(i) + QLatin1Char('\n') + caption.mid(i + 1).trimmed();
        if (widestLine(metrics, broken) < widestLine(metrics, best))
            best = broken;
    }
    return best;
}

// Makes the widget's font small enough that its caption fits in its box on the lines the box has room for.
// A label wraps at blanks; a button too narrow for its caption shows it on two lines where it is high
// enough for them, and on one otherwise.
void fitCaption(QWidget* widget, const QString& caption, int smallest) {
    QFont font = widget->font();
    const int room = widget->width() - 6; // borders and the toolkit's margins
    auto* button = qobject_cast<QPushButton*>(widget);
    for (;;) {
        const QFontMetrics metrics(font);
        const int lines = std::max(1, (widget->height() - 2) / metrics.lineSpacing());
        bool fits = metrics.height() <= widget->height() - 2;
        if (button == nullptr) {
            fits = fits && widestLine(metrics, lines > 1 ? onTwoLines(metrics, caption) : caption) <= room;
        } else {
            QString shown = caption;
            if (metrics.horizontalAdvance(caption.trimmed()) > room && lines >= 2)
                shown = onTwoLines(metrics, caption);
            fits = fits && widestLine(metrics, shown) <= room;
            if (fits || font.pixelSize() <= smallest)
                button->setText(shown);
        }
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

// What a control needs of each axis at its font: a caption its width (one drawn two lines high may
// wrap it), a line of text its height.
void addNeeds(const layout::Control& row, const QRect& twips, const QFont& font, int checkBoxIndicator,
              std::vector<layout::Need>& across, std::vector<layout::Need>& down) {
    using layout::Kind;
    const bool label = row.kind == Kind::Label || row.kind == Kind::ClickLabel;
    const bool oneLine =
        label || row.kind == Kind::Button || row.kind == Kind::TextBox || row.kind == Kind::CheckBox;
    if (!oneLine)
        return;
    const QFontMetrics metrics(font);
    if (row.kind == Kind::CheckBox) {
        across.push_back({twips.left(), twips.left() + twips.width(), double(checkBoxIndicator + 2)});
        down.push_back({twips.top(), twips.top() + twips.height(), double(checkBoxIndicator + 2)});
        return;
    }
    down.push_back({twips.top(), twips.top() + twips.height(), double(metrics.height() + 2)});
    const QString caption = QString::fromUtf8(row.caption);
    if (caption.isEmpty() || !(label || row.kind == Kind::Button))
        return;
    // On one line a label shows its blanks too (" Pad").
    double width = metrics.horizontalAdvance(label ? caption : caption.trimmed());
    if (row.place.height >= twoLineTwips)
        width = widestLine(metrics, onTwoLines(metrics, label ? caption : caption.trimmed()));
    across.push_back({twips.left(), twips.left() + twips.width(), width + 6});
}

// The needs of the panes, or of a frame that lies over them when shown (the paste panel, the exclusion
// list), and the axes they give the whole client area: the panes make room among themselves, a frame
// over them among its own controls, so that a caption of the paste panel takes nothing from the lists
// under it. Where nothing needs more, every room's axes are the client's factors.
struct Room {
    std::vector<layout::Need> across;
    std::vector<layout::Need> down;
    std::optional<layout::ElasticAxis> horizontal;
    std::optional<layout::ElasticAxis> vertical;

    QPoint pixelsOf(const QPoint& twips) const {
        return {horizontal->at(twips.x()), vertical->at(twips.y())};
    }
};

} // namespace

// Lays each control out by the client area's size: widths and horizontal places by its width, heights
// and vertical places by its height, fonts, icons, check boxes and scroll bars by the smaller of the two.
// Where a window far lower or narrower than drawn would leave a caption too little room at a font that
// still reads, its row or column takes that room from the lists and margins beside it.
void frmDravelin::placeControls() {
    const QSize client = centralWidget()->size();
    const double fontFactor = fontFactorOf(layout::Scale::forClient(client));
    scaledStyle_->setFactor(fontFactor);
    const int indicator =
        qRound(QApplication::style()->pixelMetric(QStyle::PM_IndicatorWidth) * readableFactor);
    // Each control's place in the client area's twips, the room it is placed by, and what it needs there.
    std::vector<Room> rooms(1);
    QHash<const QWidget*, QPoint> twipsInClient{{centralWidget(), QPoint(0, 0)}};
    QHash<const QWidget*, std::size_t> roomOf{{centralWidget(), 0}};
    std::vector<QRect> drawn;
    for (const auto& [widget, row] : placed_) {
        const QPoint origin =
            twipsInClient.value(widget->parentWidget()) + QPoint(row->place.left, row->place.top);
        twipsInClient.insert(widget, origin);
        drawn.emplace_back(origin, QSize(row->place.width, row->place.height));
        std::size_t room = roomOf.value(widget->parentWidget());
        if (row->kind == layout::Kind::Frame && !*row->parent && (row->flags & layout::Hidden)) {
            room = rooms.size();
            rooms.emplace_back();
        }
        roomOf.insert(widget, room);
        widget->setFont(fontOf(*row, fontFactor));
        // Room is made for the smallest font that reads; above it a caption too large for its box
        // takes a smaller font, as the layout was drawn.
        addNeeds(*row, drawn.back(), fontOf(*row, readableFactor), indicator, rooms[room].across,
                 rooms[room].down);
    }
    const QSize drawnClient = layout::drawnClient();
    for (Room& room : rooms) {
        room.horizontal.emplace(drawnClient.width(), client.width(), room.across);
        room.vertical.emplace(drawnClient.height(), client.height(), room.down);
    }
    // Each control is placed by its edges in the client area, then made relative to its frame: a
    // control that ends where its frame ends, in twips, then ends there in pixels too.
    for (std::size_t i = 0; i < placed_.size(); ++i) {
        const auto& [widget, row] = placed_[i];
        const int widthBefore = widget->width();
        const Room& room = rooms[roomOf.value(widget)];
        const QPoint frame = room.pixelsOf(twipsInClient.value(widget->parentWidget()));
        const QPoint topLeft = room.pixelsOf(drawn[i].topLeft());
        const QPoint bottomRight =
            room.pixelsOf(drawn[i].topLeft() + QPoint(drawn[i].width(), drawn[i].height()));
        // A fixed size spares a layout request for every new caption, which the paste panel sets after
        // every file.
        widget->setFixedSize(QSize(bottomRight.x() - topLeft.x(), bottomRight.y() - topLeft.y()));
        widget->move(topLeft - frame);
        if (*row->caption && (row->kind == layout::Kind::Label || row->kind == layout::Kind::Button))
            fitCaption(widget, QString::fromUtf8(row->caption), fontPixels(smallestPixels, fontFactor));
        if (auto* view = qobject_cast<controls::FileListView*>(widget))
            keepColumnShares(view, widthBefore);
    }
    // Every control stands at its drawn place again; the status box grows from there.
    statusGrowth_ = 0;
    statusShrink_ = 0;
    fitStatusBox();
    const QFont menuFont = drawnFont(fontPixels(basePixels, fontFactorOf(layout::Scale::forMenuBar(size()))));
    menuBar()->setFont(menuFont);
    for (QMenu* menu : {mnuMenuItem, mnuCopyItem, mnuPlakItem})
        menu->setFont(menuFont);
}

bool frmDravelin::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centralWidget() && event->type() == QEvent::Resize)
        placeControls();
    return QMainWindow::eventFilter(watched, event);
}
