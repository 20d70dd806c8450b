#pragma once

#include "host/linux/FileCopy.h"

namespace host {

// The failures of a copy by the side that failed, for the pieces of a copy.

// The source could not be read.
inline CopyFailure sourceFailure(int err) {
    return {CopyFailure::Kind::Errno, err, true};
}

// The copy could not be written.
inline CopyFailure targetFailure(int err) {
    return {CopyFailure::Kind::Errno, err, false};
}

inline CopyFailure failure(CopyFailure::Kind kind) {
    return {kind, 0, true};
}

} // namespace host
