#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "controls/ShownNames.h"
#include "controls/TypingLimit.h"
#include "main/frmDravelin.h"
#include "main/layout.h"
#include "main/scaling.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

namespace {

// Fonts in pixels at 15 twips to the pixel, scaled with the places: the captions were drawn for these
// sizes and must fit their boxes (a button of the filter is 17 pixels high). A caption that would still
// be cut off gets a smaller size.
constexpr int basePixels = 11;
constexpr int pathPixels = 16;
constexpr int smallestPixels = 8;
// Narrow faces first, close to the face the window was drawn with; the toolkit's own face otherwise.
const QStringList fontFamilies{QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                               QStringLiteral("Nimbus Sans")};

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

// The toolkit's own palette, set explicitly so that it does not inherit the window's dark red.
QPalette toolkitGrey() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Window));
    return palette;
}

void styleLabel(QLabel* label, const layout::Control& row, const layout::Scale& scale) {
    // Labels show names as they are, never as markup: a folder may be called "<b>x</b>".
    label->setTextFormat(Qt::PlainText);
    label->setText(QString::fromUtf8(row.caption));
    // Captions wrap at blanks inside their box, as the labels were drawn.
    label->setWordWrap(true);
    if (!(row.flags & layout::NoBorder)) {
        label->setFrameStyle(QFrame::Box | QFrame::Plain);
        label->setLineWidth(1);
    }
    Qt::Alignment horizontal = Qt::AlignLeft;
    if (row.flags & layout::Centred)
        horizontal = Qt::AlignHCenter;
    else if (row.flags & layout::RightAligned)
        horizontal = Qt::AlignRight;
    label->setAlignment(horizontal | Qt::AlignVCenter);

    QFont font = label->font();
    if (row.flags & layout::PathLook) {
        font.setPixelSize(scale.fontPixels(pathPixels));
        font.setBold(true);
        QPalette palette = label->palette();
        const int grey = layout::pathLookGrey;
        palette.setColor(QPalette::Window, QColor(grey, grey, grey));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
    if (row.flags & (layout::Bold | layout::BoldItalic))
        font.setBold(true);
    if (row.flags & layout::BoldItalic)
        font.setItalic(true);
    label->setFont(font);
}

QWidget* makeControl(const layout::Control& row, QWidget* parent, host::FileSystem& fileSystem,
                     const layout::Scale& scale) {
    using layout::Kind;
    QWidget* widget = nullptr;
    switch (row.kind) {
    case Kind::Frame: {
        auto* frame = new QGroupBox(parent);
        // Frames keep the toolkit's grey inside the dark red window.
        frame->setPalette(toolkitGrey());
        frame->setAutoFillBackground(true);
        widget = frame;
        break;
    }
    case Kind::Label:
    case Kind::ClickLabel: {
        QLabel* label = row.kind == Kind::Label ? new QLabel(parent) : new controls::ClickLabel(parent);
        styleLabel(label, row, scale);
        widget = label;
        break;
    }
    case Kind::TextBox: {
        auto* text = new QLineEdit(parent);
        if (row.flags & layout::MaxLength255)
            text->setValidator(new controls::TypingLimit(text, 255));
        widget = text;
        break;
    }
    case Kind::Memo: {
        auto* memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        widget = memo;
        break;
    }
    case Kind::Button: {
        auto* button = new QPushButton(QString::fromUtf8(row.caption), parent);
        if (row.flags & layout::Bold) {
            QFont font = button->font();
            font.setBold(true);
            button->setFont(font);
        }
        widget = button;
        break;
    }
    case Kind::CheckBox:
        widget = new QCheckBox(parent);
        break;
    case Kind::ListBox:
        widget = new controls::DriveListBox(parent);
        break;
    case Kind::MarkingListBox: {
        auto* list = new controls::ListBox(parent); // keeps its entries in order by itself
        list->setSelectionMode(QAbstractItemView::MultiSelection);
        widget = list;
        break;
    }
    case Kind::FolderList:
        widget = new controls::DirListBox(fileSystem, parent);
        break;
    case Kind::FileListView: {
        auto* view =
            new controls::FileListView(QString::fromUtf8(row.caption).split(QLatin1Char('|')), parent);
        // Lengths stand right-aligned in a column just wide enough, leaving the date and time its room.
        view->setColumnWidth(1, scale.pixels(layout::bytesColumnWidth));
        widget = view;
        break;
    }
    case Kind::ProgressBar: {
        auto* bar = new QProgressBar(parent);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    }
    // Every list shows names; a name the font cannot draw shows a visible stand-in.
    if (auto* view = qobject_cast<QAbstractItemView*>(widget))
        view->setItemDelegate(new controls::ShownNameDelegate(view));
    widget->setObjectName(layout::objectName(row.name, row.index));
    widget->setGeometry(scale.rect(row.place));
    // Nothing in the window moves or resizes; a fixed size also spares a layout request for every
    // new caption, which the paste panel sets after every file.
    widget->setFixedSize(widget->size());
    if (*row.caption && (row.kind == Kind::Label || row.kind == Kind::Button))
        fitCaption(widget, QString::fromUtf8(row.caption), scale.fontPixels(smallestPixels));
    if (*row.tooltip)
        widget->setToolTip(QString::fromUtf8(row.tooltip));
    if (row.flags & layout::Disabled)
        widget->setEnabled(false);
    if (row.flags & layout::Hidden)
        widget->setVisible(false);
    return widget;
}

// The frames and menus made so far, by objectName: a later row names its frame or menu so.
class Made {
public:
    void add(QObject* object) { byName_.insert(object->objectName(), object); }

    template <typename T> T* named(const char* name) const {
        T* object = qobject_cast<T*>(byName_.value(QString::fromUtf8(name)));
        if (object == nullptr)
            qFatal("The layout names %s before making it", name);
        return object;
    }

private:
    QHash<QString, QObject*> byName_;
};

} // namespace

void frmDravelin::buildWindow() {
    setWindowTitle(QString::fromUtf8(layout::windowCaption));
    // No system menu and no minimise, maximise or close buttons: the program is left through Menu > Exit.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // One factor for the whole window, from the screen it opens on.
    const QRect available = screen()->availableGeometry();
    const layout::Scale scale = layout::Scale::forScreen(available.size());
    QFont font = this->font();
    font.setFamilies(fontFamilies);
    font.setPixelSize(scale.fontPixels(basePixels));
    setFont(font);
    // Through the palette, not a style sheet, so that only the window's own background turns dark red.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(layout::backRed, layout::backGreen, layout::backBlue));
    setPalette(palette);
    setGeometry(scale.restoredWindow(available));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    Made made;
    for (const layout::Control& row : layout::controls()) {
        QWidget* parent = *row.parent ? made.named<QWidget>(row.parent) : client;
        QWidget* control = makeControl(row, parent, fileSystem_, scale);
        made.add(control);
        row.member(*this, control, row.index);
    }

    QMenuBar* bar = menuBar();
    bar->setPalette(toolkitGrey());
    for (const layout::MenuItem& item : layout::menus()) {
        const QString caption = QString::fromUtf8(item.caption);
        QObject* object = nullptr;
        switch (item.kind) {
        case layout::MenuKind::Menu:
            object = bar->addMenu(caption);
            break;
        case layout::MenuKind::Entry:
            object = made.named<QMenu>(item.parent)->addAction(caption);
            break;
        case layout::MenuKind::BarCommand:
            object = bar->addAction(caption);
            break;
        }
        object->setObjectName(layout::objectName(item.name, item.index));
        made.add(object);
        item.member(*this, object, item.index);
    }
}
