#pragma once

#include <QString>

namespace host {

enum class MessageIcon { None, Information };

// The window toolkit's services that tests replace with recorders.
class Toolkit {
public:
    virtual ~Toolkit() = default;

    // A modal box with an OK button only.
    virtual void messageBox(const QString& prompt, MessageIcon icon, const QString& title) = 0;
    virtual void beep() = 0;
    // Handles every pending window event, then returns.
    virtual void pumpEvents() = 0;
    // Blocks until at least one event arrives, handles what is pending, then returns.
    virtual void waitForEvents() = 0;
    // Makes a waitForEvents of the window's thread return; called from a copy job's thread.
    virtual void wakeWindow() = 0;
    // Called on a copy job's thread as it starts: where both want a processor, the window's thread
    // goes first, so the window answers at once however busy the copy keeps the machine.
    virtual void giveWayToWindow() = 0;
    // The modal open dialog, opened in the folder initDir; what the user picks is not used.
    virtual void showOpenDialog(const QString& initDir) = 0;
    // Ends the program at once.
    virtual void endProgram() = 0;
};

} // namespace host
