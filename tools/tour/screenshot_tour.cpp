// Walks the real window through the four steps of a copy on a small demonstration tree and takes a
// screenshot of the whole screen at each step with ImageMagick's `import`. tools/screenshots.sh runs it
// inside Xvfb with openbox; it writes nothing outside its temporary tree and the screenshot folder.
#include "controls/ClickLabel.h"
#include "controls/ListBox.h"
#include "host/linux/LinuxFileSystem.h"
#include "host/qt/DBusDesktop.h"
#include "host/qt/SystemClock.h"

#include "controls/DirListBox.h"
#include "controls/DriveListBox.h"
#include "host/qt/DutchTranslations.h"
#include "host/qt/QtToolkit.h"
#include "main/frmDravelin.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

void makeFile(const QString& path, int size, const QDateTime& time) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    file.write(QByteArray(size, 'x'));
    file.flush();
    file.setFileTime(time, QFileDevice::FileModificationTime);
}

// A home with photos on c:, an empty backup stick on d:.
void makeDemoTree(const QString& root) {
    const QString photos = root + QStringLiteral("/c/home/anna/foto");
    const QDateTime taken(QDate(2024, 7, 14), QTime(10, 12, 5));
    const QStringList names{"IMG_2041.jpg", "IMG_2042.jpg", "IMG_2043.jpg", "IMG_2047.jpg", "IMG_2051.jpg"};
    for (int i = 0; i < names.size(); ++i)
        makeFile(photos + QStringLiteral("/vakantie 2024/") + names[i], 2400000 + 131072 * i,
                 taken.addSecs(qint64(600) * i));
    makeFile(photos + QStringLiteral("/vakantie 2024/route.txt"), 812, taken.addDays(-3));
    makeFile(photos + QStringLiteral("/vakantie 2024/eerste dag/IMG_1990.jpg"), 2211840, taken.addDays(-1));
    makeFile(photos + QStringLiteral("/vakantie 2024/miniaturen/IMG_2041.jpg"), 20480, taken);
    makeFile(photos + QStringLiteral("/verjaardag/IMG_1801.jpg"), 1980000, taken.addMonths(-2));
    QDir().mkpath(root + QStringLiteral("/c/home/anna/documenten"));
    QDir().mkpath(root + QStringLiteral("/c/home/anna/muziek"));
    QDir().mkpath(root + QStringLiteral("/d/backup"));
    QDir().mkpath(root + QStringLiteral("/e"));
}

// The same holiday, with names a stick for Windows cannot hold in two of its folders (a colon, two
// names that differ only in case, a question mark, a backslash), and a folder it takes whole.
void makeRefusedTree(const QString& root) {
    const QString holiday = root + QStringLiteral("/c/home/anna/foto/vakantie 2024");
    const QDateTime taken(QDate(2024, 7, 14), QTime(10, 12, 5));
    makeFile(holiday + QStringLiteral("/eerste dag/plan: dag 1.txt"), 412, taken.addDays(-4));
    makeFile(holiday + QStringLiteral("/miniaturen/notities\\juli.txt"), 96, taken.addDays(-2));
    makeFile(holiday + QStringLiteral("/strand/IMG_2101.jpg"), 2301952, taken.addDays(2));
    makeFile(holiday + QStringLiteral("/eerste dag/img_1990.JPG"), 2211840, taken.addDays(-1));
    makeFile(holiday + QStringLiteral("/miniaturen/waarom?.txt"), 64, taken);
}

// Highlights folder in the folder list, as a click of the left button would.
void highlight(controls::DirListBox* list, const QString& folder) {
    const int depth = list->count() - list->listCount();
    for (int index = -depth; index < list->listCount(); ++index)
        if (list->list(index) == folder)
            list->setCurrentRow(depth + index);
}

class Tour {
public:
    // refusal: the walk of a tree that the stick cannot hold whole, in two pictures.
    Tour(frmDravelin& window, QString folder, bool refusal)
        : window_(window)
        , folder_(std::move(folder))
        , refusal_(refusal) {}

    // The steps, each run after the one before has returned or, for the paste, while it waits.
    void start() {
        if (refusal_)
            return next(0, [this] { stepRefusal(); });
        next(0, [this] { stepStart(); });
    }

private:
    void next(int delayMs, std::function<void()> step) {
        QTimer::singleShot(delayMs, &window_, std::move(step));
    }

    // Lets the window settle and paint, then photographs the screen.
    void shoot(const QString& name) {
        QElapsedTimer settle;
        settle.start();
        while (settle.elapsed() < 700)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        const QString file = folder_ + QLatin1Char('/') + name + QStringLiteral(".png");
        if (QProcess::execute(QStringLiteral("import"),
                              {QStringLiteral("-window"), QStringLiteral("root"), file}) != 0)
            qFatal("import could not take %s", qPrintable(file));
        std::printf("%s\n", qPrintable(file));
        std::fflush(stdout);
    }

    void stepStart() {
        shoot(QStringLiteral("1-start"));
        next(0, [this] { stepSource(); });
    }

    // Step 1: the source folder, chosen with the right button.
    void stepSource() {
        window_.dirUp->setPath(QStringLiteral("c:\\home\\anna\\foto"));
        highlight(window_.dirUp, QStringLiteral("c:\\home\\anna\\foto\\vakantie 2024"));
        window_.dirUp_MouseDown(2, 0, 0, 0);
        shoot(QStringLiteral("2-bron"));
        next(0, [this] { stepCopyMenu(); });
    }

    // Step 2: what to copy.
    void stepCopyMenu() {
        openMenu(window_.mnuCopyItem, window_.mnuCopyUpIndexItem[2]);
        shoot(QStringLiteral("3-kopieer"));
        window_.mnuCopyItem->close();
        window_.mnuCopyUpIndexItem[2]->trigger();
        next(0, [this] { stepTarget(); });
    }

    // Step 3: the target folder, chosen the same way in the lower pane.
    void stepTarget() {
        window_.lstDrivesDown->setCurrentRow(1);
        window_.lstDrivesDown_Click();
        highlight(window_.dirDown, QStringLiteral("d:\\backup"));
        window_.dirDown_MouseDown(2, 0, 0, 0);
        shoot(QStringLiteral("4-doel"));
        next(0, [this] { stepPasteMenu(); });
    }

    // Step 4: how to paste. The paste command returns only after End, so what follows is scheduled
    // first and runs while the panel waits.
    void stepPasteMenu() {
        openMenu(window_.mnuPlakItem, window_.mnuPlakIndexItem[2]);
        shoot(QStringLiteral("5-plakken"));
        window_.mnuPlakItem->close();
        next(0, [this] { stepPanel(); });
        window_.mnuPlakIndexItem[2]->trigger();
        QApplication::quit();
    }

    void stepPanel() {
        if (!window_.cmdPlakStart->isEnabled())
            return next(100, [this] { stepPanel(); }); // still listing the source tree
        shoot(QStringLiteral("6-plakpaneel"));
        window_.cmdExcludeDirs->click();
        for (int i = 0; i < window_.lstFindAllMaps->count(); ++i)
            if (window_.lstFindAllMaps->text(i).endsWith(QStringLiteral("\\miniaturen")))
                window_.lstFindAllMaps->setSelected(i, true);
        shoot(QStringLiteral("7-uitsluiten"));
        window_.cmdPlakStart->click();
        next(100, [this] { stepFinished(); });
    }

    void stepFinished() {
        if (!window_.cmdPlakEnd->isEnabled() || window_.cmdPlakStop->isEnabled())
            return next(100, [this] { stepFinished(); });
        shoot(QStringLiteral("8-klaar"));
        window_.cmdPlakEnd->click();
    }

    // The tree onto the stick: the problems show as soon as the folders are listed, Start still offered;
    // Start without marking them ends with the first.
    void stepRefusal() {
        window_.dirUp->setPath(QStringLiteral("c:\\home\\anna\\foto"));
        highlight(window_.dirUp, QStringLiteral("c:\\home\\anna\\foto\\vakantie 2024"));
        window_.dirUp_MouseDown(2, 0, 0, 0);
        window_.mnuCopyUpIndexItem[2]->trigger();
        window_.lstDrivesDown->setCurrentRow(1);
        window_.lstDrivesDown_Click();
        highlight(window_.dirDown, QStringLiteral("d:\\backup"));
        window_.dirDown_MouseDown(2, 0, 0, 0);
        next(0, [this] { stepRefusedReady(); });
        window_.mnuPlakIndexItem[2]->trigger();
        QApplication::quit();
    }

    void stepRefusedReady() {
        if (!window_.cmdPlakStart->isEnabled())
            return next(100, [this] { stepRefusedReady(); });
        shoot(QStringLiteral("weigering-voor-start"));
        window_.cmdPlakStart->click();
        next(100, [this] { stepRefused(); });
    }

    void stepRefused() {
        if (!window_.cmdPlakEnd->isEnabled() || window_.cmdPlakStop->isEnabled())
            return next(100, [this] { stepRefused(); });
        shoot(QStringLiteral("weigering-na-start"));
        window_.cmdPlakEnd->click();
    }

    void openMenu(QMenu* menu, QAction* entry) {
        window_.menuBar()->setActiveAction(menu->menuAction());
        QCoreApplication::processEvents();
        menu->setActiveAction(entry);
    }

    frmDravelin& window_;
    QString folder_;
    bool refusal_;
};

} // namespace

int main(int argc, char* argv[]) {
    host::prepareApplication();
    QApplication app(argc, argv);
    host::installDutchTranslations(app);
    const QStringList args = QCoreApplication::arguments();
    // With a stick: d: is that folder (a mounted FAT or exFAT image), and the tour is the refusal's.
    if (args.size() != 2 && !(args.size() == 4 && args[2] == QStringLiteral("--stick"))) {
        std::fprintf(stderr, "usage: %s <folder for the screenshots> [--stick <mounted stick>]\n", argv[0]);
        return 2;
    }
    const bool refusal = args.size() == 4;
    QDir().mkpath(args[1]);
    QTemporaryDir demo;
    if (!demo.isValid())
        return 1;
    makeDemoTree(demo.path());
    if (refusal) {
        makeRefusedTree(demo.path());
        QDir().mkpath(args[3] + QStringLiteral("/backup"));
    }

    // The demonstration drives, shown as a machine with a USB stick and a second disk would show them.
    host::DriveTable drives =
        host::drivesAt({{QLatin1Char('c'), demo.path() + QStringLiteral("/c")},
                        {QLatin1Char('d'), refusal ? args[3] : demo.path() + QStringLiteral("/d")},
                        {QLatin1Char('e'), demo.path() + QStringLiteral("/e")}});
    drives[0].entryText = QStringLiteral("c: [/]");
    drives[1].entryText = QStringLiteral("d: [/media/anna/USB]");
    drives[2].entryText = QStringLiteral("e: [/mnt/data]");
    host::LinuxFileSystem fileSystem(drives);
    host::QtToolkit toolkit(
        [&fileSystem](const QString& folder) { return fileSystem.nativePathForDialog(folder); });
    host::SystemClock clock;
    host::DBusDesktop desktop(QStringLiteral("dravelin-tour"), QStringLiteral("dravelin"));
    frmDravelin window(fileSystem, toolkit, clock, desktop);
    toolkit.setDialogParent(&window);
    window.showMaximized();

    Tour tour(window, QDir(args[1]).absolutePath(), refusal);
    QTimer::singleShot(1500, &window, [&tour] { tour.start(); });
    return app.exec();
}
