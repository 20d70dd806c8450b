#include "controls/ClickLabel.h"
#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "controls/FileListView.h"
#include "controls/ListBox.h"
#include "controls/ScaledStyle.h"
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
#include <QLayout>
#include <QLineEdit>
#include <QMenuBar>
#include <QPalette>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStringList>

namespace {

// The toolkit's own palette, set explicitly so that it does not inherit the window's dark red.
QPalette toolkitGrey() {
    QPalette palette = QApplication::palette();
    palette.setColor(QPalette::Window, palette.color(QPalette::Window));
    return palette;
}

void styleLabel(QLabel* label, const layout::Control& row) {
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

    // Its font is set with the places (window_placing.cpp).
    if (row.flags & layout::PathLook) {
        QPalette palette = label->palette();
        const int grey = layout::pathLookGrey;
        palette.setColor(QPalette::Window, QColor(grey, grey, grey));
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
}

QWidget* makeControl(const layout::Control& row, QWidget* parent, host::FileSystem& fileSystem) {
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
        styleLabel(label, row);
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
    case Kind::Button:
        widget = new QPushButton(QString::fromUtf8(row.caption), parent);
        break;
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
        // The width is the drawn one; the columns keep their share of the view as it changes size.
        view->setGeometry(layout::Scale().rect(row.place));
        view->setColumnWidth(1, layout::Scale().x(layout::bytesColumnWidth));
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
    // Through the palette, not a style sheet, so that only the window's own background turns dark red.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(layout::backRed, layout::backGreen, layout::backBlue));
    setPalette(palette);
    setGeometry(layout::Scale::restoredWindow(screen()->availableGeometry()));

    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    setCentralWidget(client);

    scaledStyle_ = new controls::ScaledStyle(this);
    Made made;
    for (const layout::Control& row : layout::controls()) {
        QWidget* parent = *row.parent ? made.named<QWidget>(row.parent) : client;
        QWidget* control = makeControl(row, parent, fileSystem_);
        scaledStyle_->use(control);
        made.add(control);
        placed_.emplace_back(control, &row);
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

    // The places follow the client area: now, and whenever it changes size.
    layout()->activate();
    placeControls();
    client->installEventFilter(this);
}
