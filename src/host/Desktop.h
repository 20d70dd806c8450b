#pragma once

#include <QString>

namespace host {

// What the desktop around the window is told of a paste: its progress on the program's entry in the
// task bar, a notification when it ends, and that the machine must not sleep meanwhile. Each is a
// wish, never a condition: without a desktop that listens nothing is shown and nothing fails.
class Desktop {
public:
    virtual ~Desktop() = default;

    // How far the paste has come, from 0 to 1, shown on the program's entry in the task bar.
    virtual void showProgress(double fraction) = 0;
    // The entry shows no progress.
    virtual void hideProgress() = 0;
    // One notification with the program's icon: the first line of text as its summary, the lines
    // after it, if any, as its body.
    virtual void notify(const QString& text) = 0;
    // Keeps the machine from going to sleep until allowSleep; reason says why, to whoever asks.
    virtual void keepAwake(const QString& reason) = 0;
    virtual void allowSleep() = 0;
    // Whether one of the program's windows is the one the user works in.
    virtual bool programIsActive() = 0;
};

} // namespace host
