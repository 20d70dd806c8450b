/*
 * Turns progress, notifications and sleep requests into D-Bus messages. Progress is a one-way
 * signal. A notification takes two steps: a question about the server's abilities, then the
 * message itself, sent from the handler of the answer. The sleep lock arrives as a descriptor in
 * an answer and is held until allowSleep. Those handlers run from the event loop, so neither a
 * notification nor a lock is complete when its method returns.
 */
#include "host/qt/DBusDesktop.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace host {

namespace {

const QString kProgramName = QStringLiteral("Dravelin");

// Serves as service name and interface name alike in both calls to the notification server.
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
const QString kNotificationsPath = QStringLiteral("/org/freedesktop/Notifications");

const QString kLogin = QStringLiteral("org.freedesktop.login1");
const QString kLoginPath = QStringLiteral("/org/freedesktop/login1");
const QString kLoginManager = QStringLiteral("org.freedesktop.login1.Manager");

// A notification that the server itself lets go, after its own time.
constexpr int kServersOwnTimeout = -1;

} // namespace

DBusDesktop::DBusDesktop(QString desktopEntry, QString icon)
    : desktopEntry_(std::move(desktopEntry))
    , icon_(std::move(icon)) {}

// Defined here because the header only declares QDBusPendingCallWatcher, and the unique_ptr needs
// the full type to delete it.
DBusDesktop::~DBusDesktop() = default;

QString DBusDesktop::launcherPath() const {
    // An object path holds letters, digits and underscores between its slashes.
    QString id = desktopEntry_;
    // An entry "my-app.x" becomes "my_app_x"; a letter outside ASCII, such as "é", becomes an
    // underscore too.
    for (QChar& c : id)
        if (!(c.isLetterOrNumber() && c.unicode() < 128))
            c = QLatin1Char('_');
    return QStringLiteral("/com/canonical/unity/launcherentry/") + id;
}

void DBusDesktop::updateLauncher(double fraction, bool visible) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        launcherPath(), QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    // The entry's name goes in unaltered here, unlike in the object path. A fraction of 1.2 is
    // sent as 1.0.
    update << QStringLiteral("application://") + desktopEntry_ + QStringLiteral(".desktop")
           << QVariantMap{{QStringLiteral("progress"), std::clamp(fraction, 0.0, 1.0)},
                          {QStringLiteral("progress-visible"), visible}};
    bus.send(update);
}

void DBusDesktop::showProgress(double fraction) {
    updateLauncher(fraction, true);
}

void DBusDesktop::hideProgress() {
    updateLauncher(0, false);
}

void DBusDesktop::notify(const QString& text) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // "Done\n3 files\n1 skipped" gives the summary "Done" and the body "3 files\n1 skipped"; a
    // text of one line leaves the body empty.
    const QString summary = text.section(QLatin1Char('\n'), 0, 0);
    const QString body = text.section(QLatin1Char('\n'), 1);
    // A server that reads markup in the body would take a file name with '<' or '&' in it for markup:
    // its capabilities are asked first.
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        kNotifications, kNotificationsPath, kNotifications, QStringLiteral("GetCapabilities"));
    // As a child of awaited_, the watcher dies with the desktop and its handler then never runs.
    // The handler works on copies and does not touch this object.
    auto* answer = new QDBusPendingCallWatcher(bus.asyncCall(ask), &awaited_);
    QObject::connect(
        answer, &QDBusPendingCallWatcher::finished, answer,
        [bus, summary, body, entry = desktopEntry_, icon = icon_](QDBusPendingCallWatcher* call) {
            call->deleteLater();
            const QDBusPendingReply<QStringList> capabilities = *call;
            // An error in place of an answer counts as no markup, so the body then goes out
            // unescaped.
            const bool markup =
                capabilities.isValid() && capabilities.value().contains(QStringLiteral("body-markup"));
            QDBusMessage notify = QDBusMessage::createMethodCall(kNotifications, kNotificationsPath,
                                                                 kNotifications, QStringLiteral("Notify"));
            // Notify fixes the order and types of its arguments: the 0 must be unsigned, and says
            // that no earlier notification is replaced.
            notify << kProgramName << 0U << icon << summary << (markup ? body.toHtmlEscaped() : body)
                   << QStringList() << QVariantMap{{QStringLiteral("desktop-entry"), entry}}
                   << kServersOwnTimeout;
            QDBusConnection(bus).send(notify);
        });
}

void DBusDesktop::keepAwake(const QString& reason) {
    // One lock at a time: while one is held or awaited, a further call does nothing and the first
    // reason stands. After a failed request both are empty, so the next call asks again.
    if (sleepLockComing_ || sleepLock_.isValid())
        return;
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return;
    QDBusMessage inhibit =
        QDBusMessage::createMethodCall(kLogin, kLoginPath, kLoginManager, QStringLiteral("Inhibit"));
    inhibit << QStringLiteral("sleep") << kProgramName << reason << QStringLiteral("block");
    sleepLockComing_ = std::make_unique<QDBusPendingCallWatcher>(bus.asyncCall(inhibit));
    QObject::connect(sleepLockComing_.get(), &QDBusPendingCallWatcher::finished, &awaited_,
                     [this](QDBusPendingCallWatcher* call) {
                         const QDBusPendingReply<QDBusUnixFileDescriptor> lock = *call;
                         if (lock.isValid())
                             sleepLock_ = lock.value();
                         // The watcher is still emitting its signal, so it may not be deleted
                         // here. Releasing it also ends the waiting state that keepAwake tests.
                         sleepLockComing_.release()->deleteLater();
                     });
}

void DBusDesktop::allowSleep() {
    // An answer still on its way is dropped, and the descriptor in it closed with it.
    sleepLockComing_.reset();
    sleepLock_ = QDBusUnixFileDescriptor();
}

bool DBusDesktop::programIsActive() {
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

} // namespace host
