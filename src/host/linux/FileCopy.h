#pragma once

#include <QByteArray>

namespace host {

// Where a failed copy failed, and why.
struct CopyFailure {
    int err = 0;           // errno; 0 when the copy succeeded
    bool atSource = false; // the source could not be read
};

// Copies the regular file source to target: content, exact modification time and permission bits.
// The copy is written to a new file beside the target and renamed over it only when complete, so a
// failure leaves no partial file and keeps an existing target intact. A read-only target is refused.
CopyFailure copyNativeFile(const QByteArray& source, const QByteArray& target);

} // namespace host
