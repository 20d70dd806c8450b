#include "host/testing/RecordingToolkit.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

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

void RecordingToolkit::waitForEvents() {
    ++pumps;
    if (onPump)
        onPump();
    // Tests never wait for a person: the wait ends after a few milliseconds even when nothing comes,
    // so a waiting loop sees the test's own actions without keeping a core busy.
    QTimer timeLimit;
    timeLimit.setSingleShot(true);
    timeLimit.start(2);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RecordingToolkit::wakeWindow() {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] {}, Qt::QueuedConnection);
}

} // namespace host
