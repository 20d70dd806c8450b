#include "controls/FileListView.h"
#include "main/frmDravelin.h"
#include "main/messages.h"

#include <QAction>
#include <QLabel>
#include <QMenu>

namespace {

bool anyRowChecked(const controls::FileListView& view) {
    for (int row = 0; row < view.rowCount(); ++row)
        if (view.isChecked(row))
            return true;
    return false;
}

} // namespace

// Records what the next paste copies; the source folder and the check marks are read only when it runs.
void frmDravelin::mnuCopyUpIndexItem_Click(int Index) {
    // The path label, not BronDirectorie, tells whether a source folder has been chosen.
    if (lblPathUp->text().isEmpty()) {
        toolkit_.messageBox(QStringLiteral("Selecteer boven eerst een pad met de rechtermuisknop!"),
                            host::MessageIcon::None, messageTitle());
        return;
    }
    if (Index == 3 && !anyRowChecked(*lvwFilesUp)) {
        toolkit_.beep();
        return;
    }
    CopyMode.fill(false);
    CopyMode[static_cast<std::size_t>(Index)] = true;
    mnuPlakItem->setEnabled(true);
}
