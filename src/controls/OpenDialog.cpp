/*
 * Shows the toolkit's open dialog, starting from the folder in InitDir.
 */
#include "controls/OpenDialog.h"

#include "host/Toolkit.h"

namespace controls {

void OpenDialog::ShowOpen() {
    toolkit_.showOpenDialog(InitDir);
}

} // namespace controls
