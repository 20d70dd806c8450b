// A machine without D-Bus, or a session without a desktop: the window on the program's own D-Bus
// desktop, with both buses' addresses leading nowhere, pastes as it does everywhere, and no call of the
// desktop waits or fails.

#include "host/qt/DBusDesktop.h"
#include "support/PasteRuns.h"
#include "support/TreeFiles.h"
#include "support/WindowTestAccess.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QTest>

using namespace testing;

namespace {

// The program's own desktop, as main() makes it.
class ProgramsDesktop : public host::DBusDesktop {
public:
    ProgramsDesktop()
        : DBusDesktop(QStringLiteral("example.dravelin.Dravelin"), QStringLiteral("dravelin")) {}
};

using NoBusFixture =
    BasicWindowFixture<host::ScriptedFileSystem, host::RecordingToolkit, host::SystemClock, ProgramsDesktop>;

} // namespace

class TestPasteWithoutBus : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // Named before any connection is tried: a socket that is not there.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dravelin-session-bus");
        qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/dravelin-system-bus");
    }

    // A tree is listed and copied, and its end would be announced, with nothing to announce it to.
    void treeIsCopiedWithoutABus() {
        NoBusFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")),
                  {"a.txt", "sub/b.txt", "sub/deeper/c.txt"});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        requestCopy(fixture, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\dst"));
        WindowTestAccess::setLongPaste(*fixture.form, std::chrono::milliseconds(0));
        QElapsedTimer took;
        took.start();
        PasteDriver driver(fixture);
        driver.paste(1);
        QCOMPARE(driver.closingStatus, copySucceeded);
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("d:\\dst"))),
                 filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))));
        QVERIFY2(took.elapsed() < 5000, qPrintable(QString::number(took.elapsed())));
        QVERIFY(!QDBusConnection::sessionBus().isConnected());
        QVERIFY(!QDBusConnection::systemBus().isConnected());
        QVERIFY(!fixture.desktop.holdsSleepLock());
    }

    // Each call on its own returns at once.
    void everyCallReturnsAtOnce() {
        ProgramsDesktop desktop;
        QElapsedTimer took;
        took.start();
        desktop.keepAwake(QStringLiteral("Er worden bestanden gekopieerd"));
        desktop.showProgress(0.5);
        desktop.notify(QStringLiteral("De kopieopdracht is uitgevoerd!"));
        desktop.hideProgress();
        desktop.allowSleep();
        QTest::qWait(10);
        QVERIFY(!desktop.holdsSleepLock());
        QVERIFY2(took.elapsed() < 1000, qPrintable(QString::number(took.elapsed())));
    }
};

QTEST_MAIN(TestPasteWithoutBus)
#include "tst_pasteWithoutBus.moc"
