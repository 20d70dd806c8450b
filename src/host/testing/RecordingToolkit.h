#pragma once

#include "host/Toolkit.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace host {

// Records message boxes, beeps, open dialogs and the end of the program; pumps events for real.
class RecordingToolkit : public Toolkit {
public:
    struct Message {
        QString prompt;
        MessageIcon icon;
        QString title;
    };

    void messageBox(const QString& prompt, MessageIcon icon, const QString& title) override;
    void beep() override { ++beeps; }
    void pumpEvents() override;
    void waitForEvents() override;
    void wakeWindow() override;
    void giveWayToWindow() override {}
    void showOpenDialog(const QString& initDir) override { dialogFolders.append(initDir); }
    void endProgram() override {
        ++endCalls;
        if (onEnd)
            onEnd();
    }

    QList<Message> messages;
    int beeps = 0;
    QStringList dialogFolders;
    int endCalls = 0;
    int pumps = 0;
    // Runs in every pump and wait, before the events are handled: lets a test act "while the user waits".
    std::function<void()> onPump;
    // Runs where the program would end: lets a test see what stands at that moment.
    std::function<void()> onEnd;
};

} // namespace host
