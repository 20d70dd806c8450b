#include "host/testing/RecordingToolkit.h"

#include <QAbstractEventDispatcher>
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
    // The main thread's dispatcher woken, nothing posted: no event made on this thread for that one to
    // free, and a wake that comes before the wait is kept, so the wait then returns at once.
    if (QAbstractEventDispatcher* dispatcher =
            QAbstractEventDispatcher::instance(QCoreApplication::instance()->thread()))
        dispatcher->wakeUp();
}

} // namespace host
