#pragma once

#include "main/frmDravelin.h"

#include <chrono>

// The window's private state, writable, for tests of what its flags govern (flags that only the
// start-up and the paste run write). The window names this struct its friend.
struct WindowTestAccess {
    static DravelinPrivateState& writableState(frmDravelin& form) { return form; }
    // How long a copy must run for its end to be announced on the desktop (10 s in the program).
    static void setLongPaste(frmDravelin& form, std::chrono::milliseconds limit) { form.longPaste_ = limit; }
};
