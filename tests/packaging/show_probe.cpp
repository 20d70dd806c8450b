// A style plugin that reports, on standard output, when a program's main window is on the screen, and
// the names by which a desktop ties that window to its menu entry. The package test loads it into the
// unpacked program (QT_PLUGIN_PATH, QT_STYLE_OVERRIDE=showprobe) to see that program start and show its
// window, offscreen, without a display to look at.
#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QStyleFactory>
#include <QStylePlugin>

#include <cstdio>

namespace {

class ShowProbe : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && !reported_) {
            auto* window = qobject_cast<QMainWindow*>(watched);
            if (window != nullptr && window->isVisible()) {
                reported_ = true;
                std::printf("window shown: %s\n", qPrintable(window->windowTitle()));
                // On X11 Qt gives the window the class of the application's name; on Wayland the
                // application id is the desktop file's name.
                std::printf("window class: %s\n", qPrintable(QCoreApplication::applicationName()));
                std::printf("desktop file: %s\n", qPrintable(QGuiApplication::desktopFileName()));
                std::fflush(stdout);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool reported_ = false;
};

} // namespace

class ShowProbePlugin : public QStylePlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QStyleFactoryInterface_iid FILE "showprobe.json")
public:
    QStyle* create(const QString& key) override {
        if (key.compare(QLatin1String("showprobe"), Qt::CaseInsensitive) != 0)
            return nullptr;
        // A program may make more than one style of the kind it runs with; one report is enough.
        static bool watching = false;
        if (!watching)
            qApp->installEventFilter(new ShowProbe(qApp));
        watching = true;
        return QStyleFactory::create(QStringLiteral("Fusion"));
    }
};

#include "show_probe.moc"
