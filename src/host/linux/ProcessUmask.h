#pragma once

#include <sys/types.h>

namespace host {

// The process's umask. Reading it by setting it, even back at once, would give a file that another
// thread makes meanwhile the wrong bits: it is read from /proc, and only without /proc by setting it,
// once, as the first file system service is made, before any copy runs.
mode_t processUmask();

} // namespace host
