#include "host/linux/LinuxFileSystem.h"
#include "host/linux/ProcessLimits.h"
#include "host/qt/DBusDesktop.h"
#include "host/qt/DutchTranslations.h"
#include "host/qt/QtToolkit.h"
#include "host/qt/SystemClock.h"
#include "main/frmDravelin.h"

#include <QApplication>
#include <QCloseEvent>

namespace {

// The window has no close button of its own, but some window managers draw one anyway (and Alt+F4
// closes a window everywhere). Such a close ends the program the way Menu > Exit does: a file being
// copied first takes its name, unless its drive hangs.
class CloseAsExit : public QObject {
public:
    explicit CloseAsExit(frmDravelin& window)
        : QObject(&window)
        , window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &window_ && event->type() == QEvent::Close) {
            event->ignore();
            window_.mnuExitItem_Click();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    frmDravelin& window_;
};

} // namespace

int main(int argc, char* argv[]) {
    host::prepareApplication();
    host::raiseDescriptorLimit();
    // The window's class on X11 is the application's name, which the desktop entry gives as
    // StartupWMClass; on Wayland the application id is the entry's own name.
    QCoreApplication::setApplicationName(QStringLiteral("dravelin"));
    QGuiApplication::setDesktopFileName(QStringLiteral(DRAVELIN_APP_ID));
    QApplication app(argc, argv);
    host::installDutchTranslations(app);
    host::LinuxFileSystem fileSystem(host::mountedDrives(), host::mountedDriveSource());
    host::QtToolkit toolkit(
        [&fileSystem](const QString& folder) { return fileSystem.nativePathForDialog(folder); });
    host::SystemClock clock;
    host::DBusDesktop desktop(QStringLiteral(DRAVELIN_APP_ID), QStringLiteral("dravelin"));
    frmDravelin window(fileSystem, toolkit, clock, desktop);
    window.keepCopyThreadsWithin(host::usableProcessors());
    toolkit.setDialogParent(&window);
    window.installEventFilter(new CloseAsExit(window));
    window.showMaximized();
    return app.exec();
}
