// The desktop through D-Bus as the desktop's own services see it: run by dbus-run-session on a session
// bus of its own, with a second bus daemon standing in for the system bus, and python3-dbusmock's
// notification server and logind on them. Nothing of the machine's own buses is touched.

#include "host/qt/DBusDesktop.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QTest>

#include <memory>
#include <vector>

namespace {

const QString entry = QStringLiteral("example.dravelin.Dravelin");
const QString reason = QStringLiteral("Er worden bestanden gekopieerd");
const QString mockInterface = QStringLiteral("org.freedesktop.DBus.Mock");
const QString notifications = QStringLiteral("org.freedesktop.Notifications");
const QString notificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString login = QStringLiteral("org.freedesktop.login1");
const QString loginPath = QStringLiteral("/org/freedesktop/login1");

// One call as dbusmock logged it: the method's name and its arguments.
struct LoggedCall {
    QString method;
    QVariantList args;
};

QList<LoggedCall> loggedCalls(const QDBusConnection& bus, const QString& service, const QString& path) {
    const QDBusMessage reply =
        bus.call(QDBusMessage::createMethodCall(service, path, mockInterface, QStringLiteral("GetCalls")));
    QList<LoggedCall> calls;
    if (reply.type() != QDBusMessage::ReplyMessage)
        return calls;
    const QDBusArgument log = reply.arguments().value(0).value<QDBusArgument>();
    log.beginArray();
    while (!log.atEnd()) {
        LoggedCall call;
        quint64 time = 0;
        log.beginStructure();
        log >> time >> call.method;
        log.beginArray();
        while (!log.atEnd()) {
            QDBusVariant arg;
            log >> arg;
            call.args.append(arg.variant());
        }
        log.endArray();
        log.endStructure();
        calls.append(call);
    }
    log.endArray();
    return calls;
}

// Hears the launcher entry signal on a connection of its own, as a dock does.
class Dock : public QObject, protected QDBusContext {
    Q_OBJECT
public:
    explicit Dock(QDBusConnection bus)
        : bus_(std::move(bus)) {
        bus_.connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                     QStringLiteral("Update"), this, SLOT(update(QString, QVariantMap)));
    }
    struct Update {
        QString path;
        QString signature;
        QString appUri;
        QVariantMap properties;
    };
    QList<Update> updates;

private slots:
    void update(const QString& appUri, const QVariantMap& properties) {
        updates.append({message().path(), message().signature(), appUri, properties});
    }

private:
    QDBusConnection bus_;
};

// A program of the test's own, ended with the test.
struct EndedProcess {
    void operator()(QProcess* process) const {
        process->terminate();
        process->waitForFinished(5000);
        delete process;
    }
};
using Program = std::unique_ptr<QProcess, EndedProcess>;

Program startProgram(const QString& program, const QStringList& arguments) {
    Program process(new QProcess);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(program, arguments);
    return process;
}

} // namespace

class TestDBusDesktop : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DBUS_SESSION_BUS_ADDRESS"), "run me under dbus-run-session");
        // The stand-in for the system bus, named before any connection to it is made.
        systemBus_ = startProgram(
            QStringLiteral("dbus-daemon"),
            {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QVERIFY(systemBus_->waitForReadyRead(10'000));
        const QByteArray address = systemBus_->readLine().trimmed();
        QVERIFY(!address.isEmpty());
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", address);
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QVERIFY(QDBusConnection::systemBus().isConnected());

        // Debian's Python, which has python3-dbusmock, whatever other Python comes first on the path.
        const QString python = QStringLiteral("/usr/bin/python3");
        for (const char* name : {"notification_daemon", "logind"})
            mocks_.push_back(startProgram(python, {QStringLiteral("-m"), QStringLiteral("dbusmock"),
                                                   QStringLiteral("--template"), QString::fromLatin1(name)}));
        QVERIFY(waitForService(QDBusConnection::sessionBus(), notifications, *mocks_[0]));
        QVERIFY(waitForService(QDBusConnection::systemBus(), login, *mocks_[1]));
    }

    void cleanupTestCase() {
        mocks_.clear();
        systemBus_.reset();
    }

    // Each change of the progress is one signal from the launcher entry's object, naming the program's
    // desktop entry, with the fraction and whether to show it.
    void progressReachesTheDock() {
        Dock dock(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("dock")));
        host::DBusDesktop desktop(entry, QStringLiteral("dravelin"));
        desktop.showProgress(0);
        desktop.showProgress(0.25);
        desktop.showProgress(1.5); // never more than full
        desktop.hideProgress();
        QTRY_COMPARE(dock.updates.size(), 4);
        const std::pair<double, bool> expected[] = {{0.0, true}, {0.25, true}, {1.0, true}, {0.0, false}};
        for (int i = 0; i < 4; ++i) {
            const Dock::Update& update = dock.updates[i];
            QCOMPARE(update.path,
                     QStringLiteral("/com/canonical/unity/launcherentry/example_dravelin_Dravelin"));
            QCOMPARE(update.signature, QStringLiteral("sa{sv}"));
            QCOMPARE(update.appUri, QStringLiteral("application://") + entry + ".desktop");
            const QVariant progress = update.properties.value(QStringLiteral("progress"));
            QCOMPARE(progress.metaType(), QMetaType::fromType<double>());
            QCOMPARE(progress.toDouble(), expected[i].first);
            const QVariant visible = update.properties.value(QStringLiteral("progress-visible"));
            QCOMPARE(visible.metaType(), QMetaType::fromType<bool>());
            QCOMPARE(visible.toBool(), expected[i].second);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("dock"));
    }

    // One notification with the program's name, icon and desktop entry: the first line its summary, the
    // rest its body, which a server that reads markup gets escaped.
    void notificationReachesTheServer_data() {
        QTest::addColumn<QString>("capabilities");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("body");
        const QString failure = QStringLiteral("Er is een fout opgetreden! Fout: 61\nd:\\dst\\<a> & b.txt");
        QTest::newRow("server reads markup")
            << "['body', 'body-markup']" << failure << "Er is een fout opgetreden! Fout: 61"
            << "d:\\dst\\&lt;a&gt; &amp; b.txt";
        QTest::newRow("server reads plain text")
            << "['body']" << failure << "Er is een fout opgetreden! Fout: 61"
            << "d:\\dst\\<a> & b.txt";
        QTest::newRow("one line") << "['body', 'body-markup']"
                                  << "De kopieopdracht is uitgevoerd!"
                                  << "De kopieopdracht is uitgevoerd!"
                                  << "";
    }
    void notificationReachesTheServer() {
        QFETCH(QString, capabilities);
        QFETCH(QString, text);
        QFETCH(QString, summary);
        QFETCH(QString, body);
        QDBusConnection bus = QDBusConnection::sessionBus();
        QDBusMessage setCapabilities = QDBusMessage::createMethodCall(
            notifications, notificationsPath, mockInterface, QStringLiteral("AddMethod"));
        setCapabilities << QString() << QStringLiteral("GetCapabilities") << QString() << QStringLiteral("as")
                        << QStringLiteral("ret = ") + capabilities;
        QCOMPARE(bus.call(setCapabilities).type(), QDBusMessage::ReplyMessage);
        bus.call(QDBusMessage::createMethodCall(notifications, notificationsPath, mockInterface,
                                                QStringLiteral("ClearCalls")));

        host::DBusDesktop desktop(entry, QStringLiteral("dravelin"));
        desktop.notify(text);
        QList<LoggedCall> notified;
        QTRY_VERIFY([&] {
            notified.clear();
            for (const LoggedCall& call : loggedCalls(bus, notifications, notificationsPath))
                if (call.method == QStringLiteral("Notify"))
                    notified.append(call);
            return !notified.isEmpty();
        }());
        QTest::qWait(50);
        QCOMPARE(loggedCalls(bus, notifications, notificationsPath).size(), 2); // GetCapabilities, Notify
        const QVariantList& args = notified[0].args;
        QCOMPARE(args.size(), 8);
        QCOMPARE(args[0].toString(), QStringLiteral("Dravelin"));
        QCOMPARE(args[1].toUInt(), 0U);
        QCOMPARE(args[2].toString(), QStringLiteral("dravelin"));
        QCOMPARE(args[3].toString(), summary);
        QCOMPARE(args[4].toString(), body);
        QCOMPARE(qdbus_cast<QVariantMap>(args[6]).value(QStringLiteral("desktop-entry")).toString(), entry);
        QCOMPARE(args[7].toInt(), -1);
    }

    // logind hands out a lock against sleep, held as its descriptor until allowSleep lets it go; a
    // lock let go before logind's answer came is not held either.
    void sleepLockIsHeldAndLetGo_data() {
        QTest::addColumn<bool>("waitForTheLock");
        QTest::newRow("let go after it came") << true;
        QTest::newRow("let go before it came") << false;
    }
    void sleepLockIsHeldAndLetGo() {
        QFETCH(bool, waitForTheLock);
        host::DBusDesktop desktop(entry, QStringLiteral("dravelin"));
        desktop.keepAwake(reason);
        if (waitForTheLock) {
            QTRY_VERIFY(desktop.holdsSleepLock());
            const QList<QStringList> held = inhibitors();
            QCOMPARE(held.size(), 1);
            QCOMPARE(held[0], (QStringList{"sleep", "Dravelin", reason, "block"}));
            desktop.keepAwake(reason); // a second wish takes no second lock
            QTest::qWait(50);
            QCOMPARE(inhibitors().size(), 1);
        }
        desktop.allowSleep();
        QVERIFY(!desktop.holdsSleepLock());
        QTRY_VERIFY(inhibitors().isEmpty());
        QTest::qWait(100); // an answer that came late is dropped, not taken up
        QVERIFY(!desktop.holdsSleepLock());
        QVERIFY(inhibitors().isEmpty());
    }

private:
    // Whether the mock came on the bus within 15 s; false at once when it ended instead.
    static bool waitForService(const QDBusConnection& bus, const QString& service, const QProcess& mock) {
        for (int i = 0; i < 300; ++i) {
            if (bus.interface()->isServiceRegistered(service).value())
                return true;
            if (mock.state() == QProcess::NotRunning)
                return false;
            QTest::qWait(50);
        }
        return false;
    }

    // The locks logind holds now: what, who, why and mode of each.
    static QList<QStringList> inhibitors() {
        const QDBusMessage reply = QDBusConnection::systemBus().call(
            QDBusMessage::createMethodCall(login, loginPath, QStringLiteral("org.freedesktop.login1.Manager"),
                                           QStringLiteral("ListInhibitors")));
        QList<QStringList> locks;
        const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QString what, who, why, mode;
            quint32 uid = 0, pid = 0;
            list.beginStructure();
            list >> what >> who >> why >> mode >> uid >> pid;
            list.endStructure();
            locks.append({what, who, why, mode});
        }
        list.endArray();
        return locks;
    }

    Program systemBus_;
    std::vector<Program> mocks_;
};

QTEST_GUILESS_MAIN(TestDBusDesktop)
#include "tst_dbusDesktop.moc"
