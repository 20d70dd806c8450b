#include "controls/ListBox.h"
#include "main/frmDravelin.h"

#include <QAbstractTextDocumentLayout>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

namespace {

// The height the text of a multi-line box takes, laid out as the box lays it out, with the box's
// frame; none beyond the box's own for a text of one line, which the box was drawn to hold.
int heightForText(const QPlainTextEdit& box) {
    const QTextDocument& document = *box.document();
    QAbstractTextDocumentLayout& layout = *document.documentLayout();
    qreal height = 2 * document.documentMargin();
    int lineCount = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        height += layout.blockBoundingRect(block).height();
        lineCount += std::max(block.layout()->lineCount(), 1);
    }
    if (lineCount <= 1)
        return 0;
    return qCeil(height) + box.height() - box.viewport()->height();
}

void moveDown(QWidget* widget, int pixels) {
    widget->move(widget->x(), widget->y() + pixels);
}

} // namespace

// The status box was drawn one line high. A status of more lines makes it higher, downwards: the
// panel grows over the lower pane with it, and the buttons under the box and the exclusion list under
// the panel move down, so nothing covers anything. It grows as far as the window's bottom; while the
// exclusion list is shown, as far as the list can move down, and then by what the list of folders
// gives of its height (two thirds at most: it scrolls, and shows the first folder that stands out).
// Beyond that the box scrolls.
void frmDravelin::fitStatusBox() {
    if (txtPlakStatus == nullptr || fraPlak == nullptr || fraMapsAndSubMaps == nullptr)
        return;
    const int drawnHeight = txtPlakStatus->height() - statusGrowth_;
    const bool listShown = fraMapsAndSubMaps->isVisible();
    const int drawnBottom = listShown
                                ? fraMapsAndSubMaps->geometry().bottom() + 1 - statusGrowth_ + statusShrink_
                                : fraPlak->geometry().bottom() + 1 - statusGrowth_;
    const int roomBelow = std::max(centralWidget()->height() - drawnBottom, 0);
    const int listGives = listShown ? (lstFindAllMaps->height() + statusShrink_) * 2 / 3 : 0;
    const int growth = std::clamp(heightForText(*txtPlakStatus) - drawnHeight, 0, roomBelow + listGives);
    const int shrink = listShown ? std::clamp(growth - roomBelow, 0, listGives) : 0;
    const int grown = growth - statusGrowth_;
    const int shrunk = shrink - statusShrink_;
    statusGrowth_ = growth;
    statusShrink_ = shrink;
    if (grown != 0) {
        txtPlakStatus->setFixedHeight(drawnHeight + growth);
        fraPlak->setFixedHeight(fraPlak->height() + grown);
        for (QWidget* below : {static_cast<QWidget*>(cmdPlakStart), static_cast<QWidget*>(cmdPlakStop),
                               static_cast<QWidget*>(cmdPlakEnd), static_cast<QWidget*>(cmdExcludeDirs),
                               static_cast<QWidget*>(fraMapsAndSubMaps)})
            moveDown(below, grown);
    }
    if (shrunk != 0) {
        fraMapsAndSubMaps->setFixedHeight(fraMapsAndSubMaps->height() - shrunk);
        lstFindAllMaps->setFixedHeight(lstFindAllMaps->height() - shrunk);
        moveDown(txtPlakSelectedMap, -shrunk);
        moveDown(cmdPlakWisSelected, -shrunk);
    }
    txtPlakStatus->verticalScrollBar()->setValue(0);
}
