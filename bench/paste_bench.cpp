// Times a paste through the same code a person triggers: the real window (offscreen), a right-button
// press on each folder list, the "Kopiëer" and "Plakken" menus, Start and End.
//
//   dravelin_bench generate-tree DIR FOLDERS FILES BYTES | generate-folders DIR WIDTH DEPTH
//                | generate-file PATH BYTES
//   dravelin_bench paste COPY PASTE SOURCE TARGET [scan-only]   (COPY 1..3, PASTE 1..2, native folders)
//   dravelin_bench engine COPY PASTE SOURCE TARGET | host-copy SOURCE TARGET | host-look SOURCE TARGET
//                | list FOLDER
//
// paste prints "scan <s> copy <s> total <s> files <n> folders <n> gap <ms> cpu <s>" and fails when the
// run did not succeed; with scan-only it presses End instead of Start, once the folders are listed. The
// gap is the longest an event waited for the window while the files were copied, from Start until the
// run is over: how long the window could not answer. cpu is the processor time from Start until the run
// is over, both threads', user its part in user space. With GAPS=1 in the environment, every stall over
// 15 ms is named on the error output. Further trials (a slow call, Stop in a large file, Exit on a hung
// call) are chosen in the environment: see Trials below.
//
// engine makes the same paste through the copy engine alone, with the same request the window makes (the
// tree scanned first, every file of the folder checked), and prints the same figures but the gap, cpu
// and user being the processor time of the run after the scan: what the window adds is the difference.
//
// host-copy copies the same tree through the file system service alone, without the window: the same
// folder creations and file copies, confined to the target as in a run, with no panel, no event pumps
// and no drive figures, then the flush that puts them on the disk. It prints "copy <s> flush <s> files
// <n> cpu <s>", so that what the window adds per file shows as the difference, and what the flush
// costs; cpu is the processor time of the copy, which the waits on a busy machine do not swell.
// host-look makes the looks of "only where needed" on a tree copied before, through the service alone:
// the target's file time, then the source's, for every file, as a run confined to the target asks them.
// It prints "look <s> files <n> current <n> cpu <s>", current counting the targets whose time is the
// source's. list times one listing of a folder's files, as a copy routine makes it before its first
// file: "list <s> files <n>".
#include "controls/ListBox.h"
#include "host/linux/LinuxFileSystem.h"
#include "host/linux/ProcessLimits.h"
#include "host/qt/DBusDesktop.h"
#include "host/qt/SystemClock.h"

#include "controls/DirListBox.h"
#include "engine/CopyEngine.h"
#include "host/HostError.h"
#include "host/qt/QtToolkit.h"
#include "main/frmDravelin.h"
#include "tree_generator.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <QMouseEvent>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sys/resource.h>
#include <thread>

namespace {

// The drive-letter text of an absolute native path on drive c:, which is "/".
QString onDriveC(const QString& native) {
    QString path = native;
    path.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return QStringLiteral("c:") + path;
}

// Qt's own toolkit, except that a message box (which nobody would close here) ends the benchmark.
class BenchToolkit : public host::QtToolkit {
public:
    using host::QtToolkit::QtToolkit;
    void messageBox(const QString& prompt, host::MessageIcon, const QString&) override {
        std::fprintf(stderr, "message box: %s\n", qPrintable(prompt));
        std::exit(1);
    }
    void endProgram() override {
        if (onEnd)
            onEnd();
        host::QtToolkit::endProgram();
    }
    std::function<void()> onEnd;
};

void chooseFolder(controls::DirListBox* list, const QString& folder) {
    list->setPath(folder);
    // The current folder is highlighted; the right button chooses it.
    QTest::mousePress(list->viewport(), Qt::RightButton, {}, QPoint(5, 5));
}

// The processor time the process has used, its threads' together: work, without the waits for the disk.
// The time in user space alone leaves out the kernel's share of the copies, which swings with the
// disk's write-back from run to run.
struct ProcessorTime {
    double total = 0;
    double user = 0;
};
ProcessorTime processorTime() {
    struct rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const struct timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), seconds(usage.ru_utime)};
}
double processorSeconds() {
    return processorTime().total;
}

// What a paste may be put through besides, each chosen in the environment:
//   SLOW_CALL_MS=n  one call of the drive (a slice of the first file) takes n ms, as on a share whose
//                   server stalls: the gap must stay small all the same.
//   STOP_IN_FILE=n  Stop is clicked, through the event queue, once n bytes of one file have been copied:
//                   a large file among small ones. The run must end stopped; which files it copied,
//                   the caller counts.
//   EXIT_HUNG=1     a slice of the first file never comes back, and Exit is chosen meanwhile: prints
//                   how long the program took to end.
struct Trials {
    int slowCallMs = qEnvironmentVariableIntValue("SLOW_CALL_MS");
    qint64 stopInFile = qEnvironmentVariable("STOP_IN_FILE").toLongLong();
    bool exitHung = qEnvironmentVariableIsSet("EXIT_HUNG");
    std::atomic<bool> firstSliceSeen = false;
    std::atomic<bool> stopClicked = false;
    std::atomic<qint64> exitChosenAt = -1;
};

void postClick(QWidget* widget) {
    const QPointF centre(widget->rect().center());
    const QPointF global(widget->mapToGlobal(widget->rect().center()));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonPress, centre, global,
                                                        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(widget, new QMouseEvent(QEvent::MouseButtonRelease, centre, global,
                                                        Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

// The seam runs on the copy job's thread, after every slice of content.
void setUpTrials(Trials& trials, host::LinuxFileSystem& fileSystem, frmDravelin& window,
                 const QElapsedTimer& clock) {
    if (trials.slowCallMs == 0 && trials.stopInFile == 0 && !trials.exitHung)
        return;
    fileSystem.copySeams().afterSlice = [&trials, &window, &clock](qint64 moved) {
        const bool first = !trials.firstSliceSeen.exchange(true);
        if (first && trials.slowCallMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(trials.slowCallMs));
        if (first && trials.exitHung) {
            trials.exitChosenAt = clock.nsecsElapsed();
            QMetaObject::invokeMethod(window.mnuExitItem, &QAction::trigger, Qt::QueuedConnection);
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(1));
        }
        if (trials.stopInFile > 0 && moved >= trials.stopInFile && !trials.stopClicked.exchange(true))
            postClick(window.cmdPlakStop);
    };
}

int paste(int copyCommand, int pasteCommand, const QString& source, const QString& target, bool scanOnly) {
    host::LinuxFileSystem fileSystem(host::drivesAt({{QLatin1Char('c'), QStringLiteral("/")}}));
    BenchToolkit toolkit([&](const QString& folder) { return fileSystem.nativePathForDialog(folder); });
    host::SystemClock timeOfDay;
    host::DBusDesktop desktop(QStringLiteral("dravelin-bench"), QStringLiteral("dravelin"));
    frmDravelin window(fileSystem, toolkit, timeOfDay, desktop);
    window.show();
    QTest::qWait(1); // lets the start-up run
    chooseFolder(window.dirUp, onDriveC(source));
    chooseFolder(window.dirDown, onDriveC(target));
    window.mnuCopyUpIndexItem[static_cast<std::size_t>(copyCommand)]->trigger();

    QElapsedTimer clock;
    qint64 ready = -1, started = -1, finished = -1;
    ProcessorTime cpuAtStart, cpuAtEnd;
    // The moments are taken from the status as the run writes it, so the person's pace below does not
    // count: the folders are listed when the panel asks for Start, the run is over when it says so.
    QObject::connect(window.txtPlakStatus, &QPlainTextEdit::textChanged, [&] {
        const QString text = window.txtPlakStatus->toPlainText();
        if (ready < 0 && text.startsWith(QStringLiteral("Druk op start")))
            ready = clock.nsecsElapsed();
        else if (started >= 0 && finished < 0 && !text.startsWith(QStringLiteral("Druk op Stop"))) {
            finished = clock.nsecsElapsed();
            cpuAtEnd = processorTime();
        }
    });
    // Plays the person at the panel: Start once it can be pressed, End once the run is over.
    QTimer person;
    QObject::connect(&person, &QTimer::timeout, [&] {
        if (ready < 0)
            return;
        if (scanOnly && started < 0) {
            started = finished = ready;
            QTest::mouseClick(window.cmdPlakEnd, Qt::LeftButton);
        } else if (started < 0 && window.cmdPlakStart->isEnabled()) {
            started = clock.nsecsElapsed();
            cpuAtStart = processorTime();
            QTest::mouseClick(window.cmdPlakStart, Qt::LeftButton);
        } else if (finished >= 0 && window.cmdPlakEnd->isEnabled()) {
            QTest::mouseClick(window.cmdPlakEnd, Qt::LeftButton);
        }
    });
    person.start(20);
    // How long the window could not answer: a thread beside it posts an empty call every 2 ms, and the
    // longest any of them waited before the window ran it is the longest the window stood still. (A
    // window asleep because nothing happens answers at once, so the time between two turns of its event
    // loop would overstate it.)
    std::atomic<qint64> longestGap = 0;
    std::atomic<bool> probing = true;
    const bool showGaps = qEnvironmentVariableIsSet("GAPS");
    std::thread prober([&] {
        while (probing) {
            const qint64 posted = clock.nsecsElapsed();
            QMetaObject::invokeMethod(
                &window,
                [&, posted] {
                    const qint64 now = clock.nsecsElapsed();
                    if (started < 0 || finished >= 0 || posted < started)
                        return;
                    longestGap = qMax(longestGap.load(), now - posted);
                    // GAPS=1 names each stall over 15 ms, with its moment after Start and on the monotonic
                    // clock, which perf record -k CLOCK_MONOTONIC uses too.
                    if (showGaps && now - posted > 15000000)
                        std::fprintf(stderr, "gap %.1f ms at %.1f ms monotonic %.6f s\n",
                                     static_cast<double>(now - posted) / 1e6,
                                     static_cast<double>(posted - started) / 1e6,
                                     static_cast<double>(clock.msecsSinceReference() * 1000000 + posted) /
                                         1e9);
                },
                Qt::QueuedConnection);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    Trials trials;
    setUpTrials(trials, fileSystem, window, clock);
    toolkit.onEnd = [&] {
        std::printf("exit %.0f ms after Exit was chosen\n",
                    static_cast<double>(clock.nsecsElapsed() - trials.exitChosenAt) / 1e6);
    };
    clock.start();
    window.mnuPlakIndexItem[static_cast<std::size_t>(pasteCommand)]->trigger(); // returns after End
    person.stop();
    probing = false;
    prober.join();

    const QString status = window.txtPlakStatus->toPlainText();
    const auto seconds = [](qint64 ns) { return static_cast<double>(ns) / 1e9; };
    std::printf("scan %.4f copy %.4f total %.4f files %d folders %d gap %.1f cpu %.4f user %.4f\n",
                seconds(ready), seconds(finished - started), seconds(ready + finished - started),
                window.FilesCopied, window.lstFindAllMaps->count(),
                static_cast<double>(longestGap.load()) / 1e6, cpuAtEnd.total - cpuAtStart.total,
                cpuAtEnd.user - cpuAtStart.user);
    if (trials.stopInFile > 0)
        return trials.stopClicked && status == QStringLiteral("Het kopiëren is afgebroken!") ? 0 : 1;
    const QString expected = scanOnly
                                 ? QStringLiteral("Druk op start om te beginnen of op End om te annuleren!")
                                 : QStringLiteral("De kopieopdracht is uitgevoerd!");
    if (status != expected) {
        std::fprintf(stderr, "run did not succeed: %s\n", qPrintable(status));
        return 1;
    }
    return 0;
}

// Shows nothing and is never stopped: the engine's own cost, with none of the window's.
class QuietProgress : public engine::CopyProgress {
public:
    void showFolders(const QString&, const QString&) override {}
    void showFilesCopied(qint32) override {}
    void showFileProgress(int, int) override {}
    void showFolderProgress(int, int) override {}
    void betweenFiles() override {}
    void insideFile() override {}
    bool stopRequested() override { return false; }
    bool folderExcluded(int) override { return false; }
};

int enginePaste(int copyCommand, int pasteCommand, const QString& source, const QString& target) {
    host::LinuxFileSystem fileSystem(host::drivesAt({{QLatin1Char('c'), QStringLiteral("/")}}));
    host::SystemClock timeOfDay;
    engine::CopyEngine copyEngine(fileSystem, timeOfDay);
    // As the window takes it: the number of copies made at once, to compare.
    if (const int threads = qEnvironmentVariableIntValue("DRAVELIN_COPY_THREADS"); threads > 0)
        copyEngine.setCopyThreads(threads);
    // Named temporaries everywhere, to weigh them against unnamed files on the same file system.
    if (qEnvironmentVariableIsSet("BENCH_NAMED_TEMPORARIES"))
        fileSystem.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
    QuietProgress progress;
    engine::CopyRequest request;
    request.source = onDriveC(source);
    request.target = onDriveC(target);
    request.command = static_cast<engine::CopyCommand>(copyCommand);
    request.rule = static_cast<engine::PasteRule>(pasteCommand);
    QElapsedTimer clock;
    clock.start();
    if (request.command == engine::CopyCommand::FolderTree)
        request.folders = copyEngine.scanTree(request.source);
    if (request.command == engine::CopyCommand::CheckedFiles)
        for (const host::FileEntry& file :
             fileSystem.fileEntries(request.source, host::ReadOnlyDetail::NotNeeded))
            request.files.append({file.name, true});
    const qint64 scanned = clock.nsecsElapsed();
    const ProcessorTime cpuBefore = processorTime();
    const engine::CopyResult result = copyEngine.run(request, progress);
    const ProcessorTime cpuAfter = processorTime();
    const qint64 done = clock.nsecsElapsed();
    const auto seconds = [](qint64 ns) { return static_cast<double>(ns) / 1e9; };
    std::printf("scan %.4f copy %.4f total %.4f files %d folders %lld cpu %.4f user %.4f\n", seconds(scanned),
                seconds(done - scanned), seconds(done), result.filesCopied,
                static_cast<long long>(request.folders.size()), cpuAfter.total - cpuBefore.total,
                cpuAfter.user - cpuBefore.user);
    if (result.errorNumber != 0) {
        std::fprintf(stderr, "run did not succeed: %d %s %s\n", result.errorNumber,
                     qPrintable(host::errorText(result.errorNumber)), qPrintable(result.errorPath));
        return 1;
    }
    return 0;
}

// The processor time of the process so far, in the kernel and out of it: on a machine shared with
// others, it shows what the work took where the wall clock also counts the waits for a processor.
// The folders and files of a tree, each as a path below it beginning with "/"; parents before their
// subfolders.
struct TreeListing {
    QStringList folders;
    QStringList files;
};

TreeListing listTree(const QString& root) {
    TreeListing tree;
    QDirIterator it(root, QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        (it.fileInfo().isDir() ? tree.folders : tree.files).append(it.filePath().mid(root.size()));
    }
    std::sort(tree.folders.begin(), tree.folders.end());
    return tree;
}

int hostCopy(const QString& source, const QString& target) {
    host::LinuxFileSystem fileSystem(host::drivesAt({{QLatin1Char('c'), QStringLiteral("/")}}));
    // The folders and files are listed before the clock starts: a run lists them in its scan.
    const auto [folders, files] = listTree(source);
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = processorSeconds();
    fileSystem.confineWritesTo(onDriveC(target));
    for (const QString& folder : folders)
        fileSystem.createFolder(onDriveC(target + folder), onDriveC(source + folder));
    for (const QString& file : files)
        fileSystem.copyFile(onDriveC(source + file), onDriveC(target + file));
    const qint64 copied = clock.nsecsElapsed();
    const double cpu = processorSeconds() - cpuBefore;
    fileSystem.flushWrites({});
    const qint64 flushed = clock.nsecsElapsed();
    fileSystem.confineWritesTo(QString());
    std::printf("copy %.4f flush %.4f files %lld cpu %.4f\n", static_cast<double>(copied) / 1e9,
                static_cast<double>(flushed - copied) / 1e9, static_cast<long long>(files.size()), cpu);
    return 0;
}

int hostLook(const QString& source, const QString& target) {
    host::LinuxFileSystem fileSystem(host::drivesAt({{QLatin1Char('c'), QStringLiteral("/")}}));
    const QStringList files = listTree(source).files;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = processorSeconds();
    fileSystem.confineWritesTo(onDriveC(target));
    qsizetype current = 0;
    // The look a paste makes, with the folders held as a paste holds them.
    std::unique_ptr<host::FolderCopies> copies;
    QString heldFolder;
    for (const QString& file : files) {
        const qsizetype cut = file.lastIndexOf(QLatin1Char('/'));
        const QString folder = cut < 0 ? QString() : file.left(cut);
        if (!copies || folder != heldFolder) {
            copies = fileSystem.folderCopies(onDriveC(source + folder), onDriveC(target + folder));
            heldFolder = folder;
        }
        if (!copies->isNeeded(file.mid(cut + 1), 1))
            ++current;
    }
    copies.reset();
    const qint64 looked = clock.nsecsElapsed();
    const double cpu = processorSeconds() - cpuBefore;
    fileSystem.confineWritesTo(QString());
    std::printf("look %.4f files %lld current %lld cpu %.4f\n", static_cast<double>(looked) / 1e9,
                static_cast<long long>(files.size()), static_cast<long long>(current), cpu);
    return 0;
}

int list(const QString& folder) {
    host::LinuxFileSystem fileSystem(host::drivesAt({{QLatin1Char('c'), QStringLiteral("/")}}));
    QElapsedTimer clock;
    clock.start();
    const QList<host::FileEntry> entries =
        fileSystem.fileEntries(onDriveC(folder), host::ReadOnlyDetail::NotNeeded);
    std::printf("list %.4f files %lld\n", static_cast<double>(clock.nsecsElapsed()) / 1e9,
                static_cast<long long>(entries.size()));
    return 0;
}

int usage() {
    std::fprintf(stderr, "usage: see the comment at the top of paste_bench.cpp\n");
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    host::prepareApplication(); // as the program itself starts
    host::raiseDescriptorLimit();
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments().mid(1);
    if (args.size() == 5 && args[0] == QLatin1String("generate-tree"))
        return bench::generateTree(args[1], args[2].toInt(), args[3].toInt(), args[4].toLongLong()), 0;
    if (args.size() == 4 && args[0] == QLatin1String("generate-folders"))
        return bench::generateFolders(args[1], args[2].toInt(), args[3].toInt()), 0;
    if (args.size() == 3 && args[0] == QLatin1String("generate-file"))
        return bench::generateFile(args[1], args[2].toLongLong()), 0;
    if (args.size() == 2 && args[0] == QLatin1String("list"))
        return list(args[1]);
    if (args.size() == 3 && args[0] == QLatin1String("host-copy"))
        return hostCopy(args[1], args[2]);
    if (args.size() == 5 && args[0] == QLatin1String("engine"))
        return enginePaste(args[1].toInt(), args[2].toInt(), args[3], args[4]);
    if (args.size() == 3 && args[0] == QLatin1String("host-look"))
        return hostLook(args[1], args[2]);
    if ((args.size() == 5 || args.size() == 6) && args[0] == QLatin1String("paste"))
        return paste(args[1].toInt(), args[2].toInt(), args[3], args[4], args.size() == 6);
    return usage();
}
