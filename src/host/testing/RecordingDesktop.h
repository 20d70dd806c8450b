#pragma once

#include "host/Desktop.h"

#include <QList>
#include <QString>

#include <functional>

namespace host {

// Records what the desktop is told, in order; says the program is active or not as the test sets it.
class RecordingDesktop : public Desktop {
public:
    enum class Kind { ShowProgress, HideProgress, Notify, KeepAwake, AllowSleep };
    struct Call {
        Kind kind;
        double fraction = 0; // ShowProgress
        QString text;        // Notify, KeepAwake
        QString when;        // what noteWhen gave at the call
    };

    void showProgress(double fraction) override { record({Kind::ShowProgress, fraction, {}, {}}); }
    void hideProgress() override { record({Kind::HideProgress, 0, {}, {}}); }
    void notify(const QString& text) override { record({Kind::Notify, 0, text, {}}); }
    void keepAwake(const QString& reason) override { record({Kind::KeepAwake, 0, reason, {}}); }
    void allowSleep() override { record({Kind::AllowSleep, 0, {}, {}}); }
    bool programIsActive() override { return active; }

    QList<Call> calls;
    QList<Call> callsOf(Kind kind) const;
    bool active = true;
    // Asked at every call: lets a test note the moment beside it (the panel's state, say).
    std::function<QString()> noteWhen;

private:
    void record(Call call);
};

} // namespace host
