#include "host/testing/RecordingToolkit.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace host {

void RecordingToolkit::messageBox(const QString& prompt, MessageIcon icon, const QString& title) {
    messages.append({prompt, icon, title});
}

void RecordingToolkit::pumpEvents() {
    ++pumps;
    if (onPump)
        onPump();
    QCoreApplication::processEvents();
}

void RecordingToolkit::pumpEventsExceptInput() {
    ++pumpsExceptInput;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void RecordingToolkit::waitForEvents() {
    ++pumps;
    if (onPump)
        onPump();
    // Tests never wait for a person: handle what is pending and return, so a waiting loop polls the
    // test's own actions instead of blocking.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace host
