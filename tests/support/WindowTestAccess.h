#pragma once

#include "main/frmDravelin.h"

// The window's private state, writable, for tests of what its flags govern (flags that only the
// start-up and the paste run write). The window names this struct its friend.
struct WindowTestAccess {
    static DravelinPrivateState& writableState(frmDravelin& form) { return form; }
    // How often the panel shows a running copy: a test may have it shown, and the events handled, at
    // every step of the copy.
    static PanelPace& panelPace(frmDravelin& form) { return form.panelPace_; }
};
