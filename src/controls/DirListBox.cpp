/*
 * Shows the position of a folder cursor as a flat list of rows. Navigation changes the cursor
 * first and rebuilds the rows from it afterwards, so a cursor call that throws leaves the rows
 * untouched. Row numbers and cursor indexes differ by the cursor's depth, which both directions of
 * the conversion rely on.
 */
#include "controls/DirListBox.h"

#include "controls/LeftButtonOnly.h"
#include "controls/MouseCodes.h"
#include "host/HostError.h"

#include <QStyle>

namespace controls {

namespace {

QString lastComponent(const QString& folder) {
    if (folder.endsWith(QLatin1Char('\\')))
        return folder; // a drive root shows as itself
    return folder.mid(folder.lastIndexOf(QLatin1Char('\\')) + 1);
}

} // namespace

DirListBox::DirListBox(host::FileSystem& fileSystem, QWidget* parent)
    : QListWidget(parent)
    , cursor_(fileSystem) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemActivated, this, &DirListBox::open);
}

void DirListBox::setPath(const QString& folder) {
    cursor_.setPath(folder);
    rebuild();
}

void DirListBox::refresh() {
    cursor_.refresh();
    rebuild();
}

int DirListBox::listIndex() const {
    const int row = currentRow();
    if (row < 0)
        return -1;
    // At depth 3, row 2 gives -1 (the current folder), row 0 gives -3 and row 3 gives 0, the first
    // subfolder.
    return row - cursor_.depth();
}

void DirListBox::rebuild() {
    clear();
    const QIcon openIcon = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closedIcon = style()->standardIcon(QStyle::SP_DirClosedIcon);
    const int depth = cursor_.depth();
    const QString indentStep = QStringLiteral("   ");
    for (int level = 0; level < depth; ++level)
        addItem(new QListWidgetItem(openIcon,
                                    indentStep.repeated(level) + lastComponent(cursor_.list(level - depth))));
    for (int i = 0; i < cursor_.listCount(); ++i)
        addItem(new QListWidgetItem(closedIcon, indentStep.repeated(depth) + lastComponent(cursor_.list(i))));
    // The current folder is the last of the open folders, just above its subfolders.
    setCurrentRow(depth - 1);
}

void DirListBox::open(QListWidgetItem* item) {
    const int row = this->row(item);
    if (row < 0)
        return;
    // Fetched before setPath, because the rebuild deletes item with all other rows.
    const QString target = cursor_.list(row - cursor_.depth());
    try {
        setPath(target);
    } catch (const host::HostError&) {
        // A folder that cannot be read is not opened; the list stays as it was.
    }
}

void DirListBox::mousePressEvent(QMouseEvent* event) {
    passLeftButtonOnly(*event, [&] { QListWidget::mousePressEvent(event); });
    // Reported after the list has handled the press, so a receiver reading listIndex() sees the
    // updated highlight.
    const MousePress press = mousePressOf(*event);
    emit mouseDown(press.button, press.shift, press.x, press.y);
}

} // namespace controls
