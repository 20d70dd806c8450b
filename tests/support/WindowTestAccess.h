#pragma once

#include "main/frmDravelin.h"

// The window's private state, writable, for tests of what its flags govern (flags that only the
// start-up and the paste run write). The window names this struct its friend.
struct WindowTestAccess {
    static DravelinPrivateState& writableState(frmDravelin& form) { return form; }
};
