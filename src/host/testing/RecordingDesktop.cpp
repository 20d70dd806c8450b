/*
 * Appends each call to one list, first stamped with noteWhen's text if that is set; callsOf copies
 * out one kind, order kept.
 */
#include "host/testing/RecordingDesktop.h"

namespace host {

QList<RecordingDesktop::Call> RecordingDesktop::callsOf(Kind kind) const {
    QList<Call> found;
    for (const Call& call : calls)
        if (call.kind == kind)
            found.append(call);
    return found;
}

void RecordingDesktop::record(Call call) {
    if (noteWhen)
        call.when = noteWhen();
    calls.append(std::move(call));
}

} // namespace host
