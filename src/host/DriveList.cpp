/*
 * Opens the toolkit's dialog in the folder InitDir holds at that moment.
 */
#include "host/DriveList.h"

#include "host/Toolkit.h"

namespace host {

void OpenDialog::ShowOpen() {
    toolkit_.showOpenDialog(InitDir);
}

} // namespace host
