#pragma once

#include "host/Desktop.h"

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <QString>

#include <memory>

class QDBusPendingCallWatcher;

namespace host {

// The desktop as D-Bus reaches it: the progress as the launcher entry signal of Unity, which docks and
// task bars (GNOME's Dash to Dock, KDE Plasma, Plank) show on the program's entry; the notification
// through org.freedesktop.Notifications on the session bus; the sleep lock from logind on the system
// bus. No call waits for an answer, so a bus that hangs cannot hold up the window; without a bus,
// nothing is sent.
class DBusDesktop : public Desktop {
public:
    // desktopEntry: the name of the program's desktop entry without ".desktop", which names the
    // program's entry in the task bar; icon: the name of the program's icon in the icon theme.
    DBusDesktop(QString desktopEntry, QString icon);
    ~DBusDesktop() override;
    DBusDesktop(const DBusDesktop&) = delete;
    DBusDesktop& operator=(const DBusDesktop&) = delete;

    void showProgress(double fraction) override;
    void hideProgress() override;
    void notify(const QString& text) override;
    void keepAwake(const QString& reason) override;
    void allowSleep() override;
    bool programIsActive() override;

    // The object path the launcher entry signal is sent from.
    QString launcherPath() const;
    // Whether logind's lock is held now: the descriptor has come and is kept.
    bool holdsSleepLock() const { return sleepLock_.isValid(); }

private:
    void updateLauncher(double fraction, bool visible);

    const QString desktopEntry_;
    const QString icon_;
    // The parent of the answers still awaited: they go with the desktop.
    QObject awaited_;
    // logind's answer to the request for the lock, while it is on its way; then the lock itself, a
    // descriptor whose closing ends it.
    std::unique_ptr<QDBusPendingCallWatcher> sleepLockComing_;
    QDBusUnixFileDescriptor sleepLock_;
};

} // namespace host
