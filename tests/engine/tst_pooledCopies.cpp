// Several files of a folder copied at once: the copies are made out of order, as the threads of the
// pool finish them, and still take their names strictly in list order. The scripted file system holds
// chosen copies back and lets later ones finish first. These tests also run under ThreadSanitizer.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/Gate.h"
#include "support/KilledPaste.h"
#include "support/TreeFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <mutex>
#include <new>
#include <sys/resource.h>
#include <system_error>
#include <thread>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

namespace {

using namespace std::chrono_literals;

constexpr int poolThreads = 4;

// What the threads of the pool have done so far, by line ("before 3.txt", "prepared 4.txt"); a thread
// may wait until others have done theirs.
class Seen {
public:
    void note(const QString& line) {
        {
            const std::lock_guard lock(mutex_);
            lines_.append(line);
        }
        changed_.notify_all();
    }
    // Whether every line was seen within ten seconds.
    bool waitFor(const QStringList& wanted) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [&] {
            return std::all_of(wanted.begin(), wanted.end(),
                               [&](const QString& w) { return lines_.contains(w); });
        });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    QStringList lines_;
};

QString fileName(const QString& path) {
    return path.section(QLatin1Char('\\'), -1);
}

// Notes every copy begun and every copy made ahead of its turn.
void noteCopies(host::ScriptedFileSystem& fs, Seen& seen) {
    fs.afterPrepared = [&seen](const QString& source, const QString&) {
        seen.note(QStringLiteral("prepared ") + fileName(source));
    };
}

// Every file below root, hidden ones too, by relative path.
QStringList allFiles(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found.append(QDir(root).relativeFilePath(it.next()));
    found.sort();
    return found;
}

// The six files 1.txt to 6.txt in c:\src, and an empty d:\dst; drafts are written under visible
// temporary names, so a draft that was left would show.
void prepareSixFiles(EngineFixture& fixture) {
    fixture.engine.setCopyThreads(poolThreads);
    fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
    makeFiles(fixture.native(QStringLiteral("c:\\src")),
              {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"});
    QVERIFY(QDir().mkpath(fixture.native(QStringLiteral("d:\\dst"))));
}

// A progress that, each time the count is shown, compares it with the files that stand under their
// names in the target.
class CountCheckingProgress : public RecordingProgress {
public:
    QString targetRoot;
    QStringList mismatches;
    void showFilesCopied(qint32 count) override {
        RecordingProgress::showFilesCopied(count);
        const qsizetype named = allFiles(targetRoot).size();
        if (named != count)
            mismatches.append(QStringLiteral("count %1 with %2 files named").arg(count).arg(named));
    }
};

// A progress whose Stop another thread presses, as the window does; each time the run asks for it, it
// notes how many files were counted by then ("stop? at 1").
class StopFromAnotherThread : public RecordingProgress {
public:
    explicit StopFromAnotherThread(Seen& seen)
        : seen_(seen) {}
    std::atomic<bool> pressed = false;
    void showFilesCopied(qint32 count) override {
        RecordingProgress::showFilesCopied(count);
        count_ = count;
    }
    bool stopRequested() override {
        RecordingProgress::stopRequested();
        const bool answer = pressed.load();
        seen_.note(QStringLiteral("stop? at %1").arg(count_));
        return answer;
    }
    bool stopPending() const override { return pressed.load(); }

private:
    Seen& seen_;
    qint32 count_ = 0;
};

// How many calls of a drive are under way at once, at most: each call noted takes a moment.
class CallsAtOnce {
public:
    void during() {
        const int now = ++underWay_;
        int seen = most_.load();
        while (now > seen && !most_.compare_exchange_weak(seen, now)) {
        }
        std::this_thread::sleep_for(2ms);
        --underWay_;
    }
    int most() const { return most_.load(); }

private:
    std::atomic<int> underWay_ = 0;
    std::atomic<int> most_ = 0;
};

constexpr qint64 bigBytes = qint64(8) << 20;

// The tree of the kill test: folders of small files around one big file that the child stops in.
QStringList killTree() {
    QStringList files;
    for (const char* folder : {"a", "b", "c"})
        for (int i = 1; i <= 12; ++i)
            files.append(QStringLiteral("%1/file%2.txt").arg(QLatin1String(folder)).arg(i));
    return files;
}

} // namespace

class TestPooledCopies : public QObject {
    Q_OBJECT
private slots:
    // The first error in list order ends the run and is the one given, though a later file failed
    // first: a copy made ahead of it never takes its name, and no draft is left.
    void firstErrorInListOrderIsTheOneGiven_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::newRow("folder") << CopyCommand::FolderFiles;
        QTest::newRow("tree") << CopyCommand::FolderTree;
        QTest::newRow("checked files") << CopyCommand::CheckedFiles;
    }
    void firstErrorInListOrderIsTheOneGiven() {
        QFETCH(CopyCommand, command);
        EngineFixture fixture;
        prepareSixFiles(fixture);
        Seen seen;
        noteCopies(fixture.fs, seen);
        bool heldLongEnough = false;
        fixture.fs.beforeCopy = [&](const QString& source, const QString&) {
            seen.note(QStringLiteral("before ") + fileName(source));
            if (fileName(source) == QStringLiteral("3.txt"))
                heldLongEnough =
                    seen.waitFor({QStringLiteral("prepared 4.txt"), QStringLiteral("failed 5.txt")});
        };
        // Both fail with their drafts made: 3.txt as it is to take its name, 5.txt ahead of its turn.
        fixture.fs.failingNamings.insert(QStringLiteral("d:\\dst\\3.txt"), host::errors::PermissionDenied);
        const auto notePrepared = fixture.fs.afterPrepared;
        fixture.fs.afterPrepared = [&, notePrepared](const QString& source, const QString& target) {
            notePrepared(source, target);
            if (fileName(source) != QStringLiteral("5.txt"))
                return;
            seen.note(QStringLiteral("failed 5.txt"));
            throw host::HostError(host::errors::DiskFull, target);
        };
        const engine::CopyRequest request =
            requestFor(fixture.engine, fixture.fs, command, PasteRule::ReplaceAll, QStringLiteral("c:\\src"),
                       QStringLiteral("d:\\dst"), {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"});

        const engine::CopyResult result = fixture.run(request);

        QVERIFY(heldLongEnough);
        QCOMPARE(outcome(result),
                 outcome(2, host::errors::PermissionDenied, QStringLiteral("d:\\dst\\3.txt")));
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        QCOMPARE(allFiles(fixture.native(QStringLiteral("d:\\dst"))), (QStringList{"1.txt", "2.txt"}));
    }

    // Stop pressed while a file is being copied, in list order, lets that file finish and be counted;
    // the later files already made ahead are dropped without a name.
    void stopLandsAfterTheFileInFlight_data() { firstErrorInListOrderIsTheOneGiven_data(); }
    void stopLandsAfterTheFileInFlight() {
        QFETCH(CopyCommand, command);
        EngineFixture fixture;
        prepareSixFiles(fixture);
        Seen seen;
        noteCopies(fixture.fs, seen);
        StopFromAnotherThread progress(seen);
        // Stop is pressed while 2.txt is being copied: after the run has asked for it past 1.txt, and
        // once the two files after it are made.
        fixture.fs.beforeCopy = [&](const QString& source, const QString&) {
            if (fileName(source) != QStringLiteral("2.txt"))
                return;
            if (seen.waitFor({QStringLiteral("stop? at 1"), QStringLiteral("prepared 3.txt"),
                              QStringLiteral("prepared 4.txt")}))
                progress.pressed.store(true);
        };
        const engine::CopyRequest request =
            requestFor(fixture.engine, fixture.fs, command, PasteRule::ReplaceAll, QStringLiteral("c:\\src"),
                       QStringLiteral("d:\\dst"), {"1.txt", "2.txt", "3.txt", "4.txt", "5.txt", "6.txt"});

        const engine::CopyResult result = fixture.engine.run(request, progress);

        QVERIFY(progress.pressed.load());
        QCOMPARE(outcome(result), outcome(2));
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        QCOMPARE(allFiles(fixture.native(QStringLiteral("d:\\dst"))), (QStringList{"1.txt", "2.txt"}));
    }

    // A copy made ahead that can no longer take its name is cut off at its next slice, not copied to
    // its end while the file in flight finishes: at Stop the copies after the file in flight, at an
    // error those after the failed file. Its draft goes with it.
    void copiesAheadAreCutOffAtStopOrAnError_data() {
        QTest::addColumn<QString>("inFlight");
        QTest::addColumn<bool>("stop");
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("named");
        QTest::newRow("stop") << QStringLiteral("2.txt") << true << QString() << outcome(2)
                              << QStringList{"1.txt", "2.txt"};
        QTest::newRow("error") << QStringLiteral("1.txt") << false << QStringLiteral("2.txt")
                               << outcome(1, host::errors::DiskFull, QStringLiteral("d:\\dst\\2.txt"))
                               << QStringList{"1.txt"};
    }
    void copiesAheadAreCutOffAtStopOrAnError() {
        QFETCH(QString, inFlight);
        QFETCH(bool, stop);
        QFETCH(QString, failing);
        QFETCH(QString, expected);
        QFETCH(QStringList, named);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(poolThreads);
        host::CopySeams& seams = fixture.drives.real.copySeams();
        seams.temporaries = host::TemporaryFiles::NamedOnly;
        seams.tryClone = false;
        constexpr qint64 slice = qint64(64) << 10;
        constexpr qint64 largeBytes = 16 * slice;
        seams.sliceBytes = slice;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, {"1.txt", "2.txt", "4.txt"});
        createFile(source + QStringLiteral("/3.bin"), QByteArray(largeBytes, 'L'),
                   QDateTime::fromSecsSinceEpoch(1600000000));
        QVERIFY(QDir().mkpath(fixture.native(QStringLiteral("d:\\dst"))));
        if (!failing.isEmpty())
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\") + failing,
                                                 host::errors::DiskFull);
        Seen seen;
        StopFromAnotherThread progress(seen);
        fixture.fs.preparationEnded = [&seen](const QString& file, const QString&) {
            seen.note(QStringLiteral("ended ") + fileName(file));
        };
        // Only 3.bin is larger than a slice: it stops at its first until the file in flight lets it go.
        Gate largeGoesOn;
        std::atomic<qint64> largeMoved = 0;
        seams.afterSlice = [&](qint64 moved) {
            if (moved < slice)
                return;
            largeMoved.store(moved);
            if (moved == slice) {
                seen.note(QStringLiteral("3.bin begun"));
                largeGoesOn.pass();
            } else {
                // The failed file's thread tells the run of its error only after its copy has ended:
                // the slices after the first leave it ample time to.
                std::this_thread::sleep_for(50ms);
            }
        };
        std::atomic<bool> heldRightly = false;
        // The file in flight waits until 3.bin is under way (and the failing file has failed), then
        // Stop is pressed, 3.bin goes on, and the file in flight only when 3.bin's copy has ended.
        fixture.fs.beforeCopy = [&](const QString& file, const QString&) {
            // The failing file fails only once 3.bin is under way, which would not begin after it.
            if (fileName(file) == failing)
                seen.waitFor({QStringLiteral("3.bin begun")});
            if (fileName(file) != inFlight)
                return;
            QStringList before{QStringLiteral("3.bin begun")};
            if (stop)
                before.append(QStringLiteral("stop? at 1"));
            if (!failing.isEmpty())
                before.append(QStringLiteral("ended ") + failing);
            const bool cameBefore = seen.waitFor(before);
            progress.pressed.store(stop);
            largeGoesOn.open();
            heldRightly.store(cameBefore && seen.waitFor({QStringLiteral("ended 3.bin")}));
        };

        const engine::CopyResult result = fixture.engine.run(
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll),
            progress);

        QVERIFY(heldRightly.load());
        QCOMPARE(outcome(result), expected);
        QVERIFY2(largeMoved.load() < largeBytes, qPrintable(QString::number(largeMoved.load())));
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        QCOMPARE(allFiles(fixture.native(QStringLiteral("d:\\dst"))), named);
    }

    // Copies finished out of order, some held back a while: every time the count is shown it equals the
    // files standing under their names, and the tree arrives exact.
    void countEqualsTheNamedFiles_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::newRow("replacing") << PasteRule::ReplaceAll;
        QTest::newRow("only where needed") << PasteRule::OnlyWhereNeeded;
    }
    void countEqualsTheNamedFiles() {
        QFETCH(PasteRule, rule);
        BasicEngineFixture<FlushNotingFileSystem> fixture;
        fixture.engine.setCopyThreads(poolThreads);
        CountCheckingProgress progress;
        progress.targetRoot = fixture.native(QStringLiteral("d:\\dst"));
        QStringList files;
        for (const char* folder : {"a", "a/b", "c"})
            for (int i = 1; i <= 15; ++i)
                files.append(QStringLiteral("%1/%2.txt").arg(QLatin1String(folder)).arg(i));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        QVERIFY(QDir().mkpath(progress.targetRoot));
        // Every third file is held back a little, so later ones are made before it.
        fixture.fs.beforeCopy = [](const QString& source, const QString&) {
            if (fileName(source).section(QLatin1Char('.'), 0, 0).toInt() % 3 == 1)
                std::this_thread::sleep_for(5ms);
        };

        const engine::CopyResult result = fixture.engine.run(
            folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule), progress);

        QCOMPARE(outcome(result), outcome(static_cast<int>(files.size())));
        QCOMPARE(progress.mismatches, QStringList());
        QCOMPARE(filesPicture(progress.targetRoot), filesPicture(fixture.native(QStringLiteral("c:\\src"))));
    }

    // Copies ahead hold descriptors: a pool of 128 threads under the usual soft limit of 1,024 still
    // copies a folder of healthy files, with every file exact, where eight copies ahead a thread each
    // holding two descriptors ran out of them ("Te veel bestanden tegelijk open").
    void manyThreadsStayWithinTheDescriptors() {
        struct rlimit limit {};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        if (limit.rlim_max < 1024)
            QSKIP("the hard limit of descriptors is below the usual soft one");
        const struct rlimit usual { 1024, limit.rlim_max };
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &usual) == 0);
        const auto restore = qScopeGuard([&] { ::setrlimit(RLIMIT_NOFILE, &limit); });
        BasicEngineFixture<FlushNotingFileSystem> fixture;
        fixture.engine.setCopyThreads(128);
        QStringList files;
        for (int i = 1; i <= 1200; ++i)
            files.append(QStringLiteral("f%1.txt").arg(i));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        QVERIFY(QDir().mkpath(fixture.native(QStringLiteral("d:\\dst"))));
        // The first file is slow, so that the copies after it are made meanwhile and held open, unnamed,
        // until its turn is over.
        fixture.fs.beforeCopy = [](const QString& source, const QString&) {
            if (fileName(source) == QLatin1String("f1.txt"))
                std::this_thread::sleep_for(300ms);
        };

        const engine::CopyResult result = fixture.run(
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));

        QCOMPARE(outcome(result), outcome(static_cast<int>(files.size())));
        QCOMPARE(filesPicture(fixture.native(QStringLiteral("d:\\dst"))),
                 filesPicture(fixture.native(QStringLiteral("c:\\src"))));
    }

    // Only where needed, with the looks made as the copies are handed out: a second paste copies
    // exactly the files changed since the first, and the tree is exact again.
    void onlyWhereNeededCopiesWhatChanged() {
        EngineFixture fixture;
        fixture.engine.setCopyThreads(poolThreads);
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QStringList files;
        for (const char* folder : {"a", "b"})
            for (int i = 1; i <= 20; ++i)
                files.append(QStringLiteral("%1/%2.txt").arg(QLatin1String(folder)).arg(i));
        makeFiles(source, files);
        QVERIFY(QDir().mkpath(target));
        const auto paste = [&] {
            return fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                          QStringLiteral("d:\\dst"), PasteRule::OnlyWhereNeeded));
        };
        QCOMPARE(outcome(paste()), outcome(static_cast<int>(files.size())));
        const QStringList changed{"a/3.txt", "a/17.txt", "b/1.txt", "b/20.txt"};
        for (const QString& file : changed)
            createFile(source + QLatin1Char('/') + file, "changed",
                       QDateTime::fromSecsSinceEpoch(1700000000));

        QCOMPARE(outcome(paste()), outcome(static_cast<int>(changed.size())));
        QCOMPARE(filesPicture(target), filesPicture(source));
    }

    // The next folders of a tree are listed while one folder's files are copied, and still the walk
    // meets each folder in its turn: a folder that cannot be read ends the run at that folder, and a
    // folder marked while the walk runs is left out though it was listed ahead.
    void foldersListedAheadKeepTheWalkOrder_data() {
        QTest::addColumn<QString>("unreadable");
        QTest::addColumn<int>("markedAfterFirstFile");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("error");
        QTest::addColumn<QStringList>("copied");
        QTest::addColumn<QStringList>("folders");
        const QStringList ab{"a/1.txt", "a/2.txt", "a/3.txt", "b/1.txt", "b/2.txt", "b/3.txt"};
        const QStringList d{"d/1.txt", "d/2.txt", "d/3.txt"};
        QTest::newRow("unreadable folder")
            << QStringLiteral("c:\\src\\c") << -1 << 6 << host::errors::PermissionDenied << ab
            << QStringList{"a", "b", "c"};
        QTest::newRow("marked while the walk runs")
            << QString() << 3 << 9 << 0 << (ab + d) << QStringList{"a", "b", "c", "d"};
    }
    void foldersListedAheadKeepTheWalkOrder() {
        QFETCH(QString, unreadable);
        QFETCH(int, markedAfterFirstFile);
        QFETCH(int, count);
        QFETCH(int, error);
        QFETCH(QStringList, copied);
        QFETCH(QStringList, folders);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(poolThreads);
        QStringList files;
        for (const char* folder : {"a", "b", "c", "d"})
            for (int i = 1; i <= 3; ++i)
                files.append(QStringLiteral("%1/%2.txt").arg(QLatin1String(folder)).arg(i));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QVERIFY(QDir().mkpath(target));
        // Marked once the first file is counted: by then the later folders have been listed ahead.
        fixture.progress.afterCall = [&](const QString& line) {
            if (line == QStringLiteral("count 1") && markedAfterFirstFile >= 0)
                fixture.progress.marked.insert(markedAfterFirstFile);
        };

        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);
        // Unreadable from the paste on: the scan before it found the folder.
        if (!unreadable.isEmpty())
            fixture.fs.unlistableFolders.insert(unreadable, error);

        const engine::CopyResult result = fixture.run(request);

        QCOMPARE(outcome(result), error == 0 ? outcome(count) : outcome(count, error, unreadable));
        QCOMPARE(allFiles(target), copied);
        QCOMPARE(QDir(target).entryList(QDir::Dirs | QDir::NoDotAndDotDot), folders);
    }

    // A drive whose drivers take only so many requests at once is given no more: the looks, the copies
    // made ahead and the naming on the walking thread together stay within it, and with one the walking
    // thread makes every copy itself. Without a bound the pool makes more at once.
    void drivesBoundTheCopiesAtOnce_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<int>("bound");
        for (const auto& [command, commandName] :
             {std::pair{CopyCommand::FolderFiles, "folder"}, std::pair{CopyCommand::FolderTree, "tree"},
              std::pair{CopyCommand::CheckedFiles, "checked files"}})
            for (const auto& [rule, ruleName] : pasteRules)
                for (const int bound : {1, 2, 3})
                    QTest::addRow("%s, %s, %d at once", commandName, ruleName, bound)
                        << command << rule << bound;
        QTest::newRow("folder, only where needed, no bound")
            << CopyCommand::FolderFiles << PasteRule::OnlyWhereNeeded << 0;
    }
    void drivesBoundTheCopiesAtOnce() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(int, bound);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(8);
        QStringList files;
        for (int i = 1; i <= 40; ++i)
            files.append(QStringLiteral("%1.txt").arg(i));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, files);
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QVERIFY(QDir().mkpath(target));
        host::TargetFolderTraits traits;
        traits.copiesAtOnce = bound;
        fixture.fs.claimedTraits = traits;
        CallsAtOnce calls;
        const auto call = [&calls](const QString&, const QString&) { calls.during(); };
        fixture.fs.beforeLook = call;
        fixture.fs.beforeCopy = call;
        fixture.fs.beforeNaming = call;
        const engine::CopyRequest request =
            requestFor(fixture.engine, fixture.fs, command, rule, QStringLiteral("c:\\src"),
                       QStringLiteral("d:\\dst"), files);

        const engine::CopyResult result = fixture.run(request);

        QCOMPARE(outcome(result), outcome(static_cast<int>(files.size())));
        QCOMPARE(filesPicture(target), filesPicture(source));
        if (bound > 0)
            QVERIFY2(calls.most() <= bound, qPrintable(QStringLiteral("%1 at once").arg(calls.most())));
        else
            QVERIFY2(calls.most() > 3, qPrintable(QStringLiteral("%1 at once").arg(calls.most())));
    }

    // A look of "only where needed" that fails, on a thread of the pool or the walking thread, ends the
    // run at its file in list order with its error, the files before it copied and none after it named:
    // a host error as it was raised, a lack of memory as "Te weinig geheugen" at that file. Never a hang,
    // never the file passed over as current.
    void lookThatFailsEndsTheRunAtItsFile_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<int>("threads");
        QTest::addColumn<int>("failing");
        QTest::addColumn<bool>("outOfMemory");
        for (const auto& [command, commandName] :
             {std::pair{CopyCommand::FolderFiles, "folder"}, std::pair{CopyCommand::FolderTree, "tree"},
              std::pair{CopyCommand::CheckedFiles, "checked files"}})
            for (const int failing : {3, 30})
                for (const bool outOfMemory : {false, true})
                    QTest::addRow("%s, file %d, %s", commandName, failing,
                                  outOfMemory ? "out of memory" : "host error")
                        << command << poolThreads << failing << outOfMemory;
        QTest::newRow("one thread, out of memory") << CopyCommand::FolderFiles << 1 << 30 << true;
    }
    void lookThatFailsEndsTheRunAtItsFile() {
        QFETCH(CopyCommand, command);
        QFETCH(int, threads);
        QFETCH(int, failing);
        QFETCH(bool, outOfMemory);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(threads);
        fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
        QStringList files;
        for (int i = 1; i <= 40; ++i)
            files.append(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QVERIFY(QDir().mkpath(target));
        const QString failingName = files[failing - 1];
        fixture.fs.beforeLook = [&](const QString& source, const QString&) {
            if (fileName(source) != failingName)
                return;
            if (outOfMemory)
                throw std::bad_alloc();
            throw host::HostError(host::errors::PermissionDenied, source);
        };
        const engine::CopyRequest request =
            requestFor(fixture.engine, fixture.fs, command, PasteRule::OnlyWhereNeeded,
                       QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), files);

        const engine::CopyResult result = fixture.run(request);

        const int error = outOfMemory ? host::errorNumberForErrno(ENOMEM) : host::errors::PermissionDenied;
        QCOMPARE(outcome(result), outcome(failing - 1, error, QStringLiteral("c:\\src\\") + failingName));
        QCOMPARE(allFiles(target), files.mid(0, failing - 1));
    }

    // A thread the machine will not give (a process limit, pids.max) means fewer threads, down to none,
    // where the walking thread copies alone: the paste succeeds and the tree arrives exact, never an
    // abort. Thread creation is made to fail as the system's does, with std::system_error.
    void threadsThatCannotBeMadeMeanFewer_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<int>("made");
        for (const auto& [rule, ruleName] : pasteRules)
            for (const int made : {0, 1, 3}) {
                QTest::addRow("folder, %s, %d of 8 made", ruleName, made)
                    << CopyCommand::FolderFiles << rule << made;
                QTest::addRow("tree, %s, %d of 8 made", ruleName, made)
                    << CopyCommand::FolderTree << rule << made;
            }
    }
    void threadsThatCannotBeMadeMeanFewer() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(int, made);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(8);
        int asked = 0;
        fixture.engine.setThreadStart([&](std::function<void()> work) {
            if (++asked > made)
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again),
                                        "thread");
            return std::thread(std::move(work));
        });
        QStringList files;
        for (const char* folder : {"a", "b"})
            for (int i = 1; i <= 20; ++i)
                files.append(QStringLiteral("%1/%2.txt").arg(QLatin1String(folder)).arg(i));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, files);
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QVERIFY(QDir().mkpath(target + QStringLiteral("/a")));
        const QString from =
            command == CopyCommand::FolderTree ? QStringLiteral("c:\\src") : QStringLiteral("c:\\src\\a");
        const QString to =
            command == CopyCommand::FolderTree ? QStringLiteral("d:\\dst") : QStringLiteral("d:\\dst\\a");
        const engine::CopyRequest request = command == CopyCommand::FolderTree
                                                ? folderTree(fixture.engine, from, to, rule)
                                                : folderFiles(from, to, rule);

        const engine::CopyResult result = fixture.run(request);

        QVERIFY(asked > made);
        QCOMPARE(outcome(result), outcome(command == CopyCommand::FolderTree ? 40 : 20));
        const QString copied = command == CopyCommand::FolderTree ? QString() : QStringLiteral("/a");
        QCOMPARE(filesPicture(target + copied), filesPicture(source + copied));
    }

    // A process killed (SIGKILL) in the middle of a pooled tree copy leaves no part of any file under
    // its name: each file there is whole. The next paste, only where needed, makes the tree exact and
    // takes away the drafts the killed one left.
    void killedPooledCopyLeavesNoPartialFile() {
        EngineFixture fixture;
        fixture.engine.setCopyThreads(poolThreads);
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        makeFiles(source, killTree());
        createFile(source + QStringLiteral("/b/file6.txt"), QByteArray(bigBytes, 'x'),
                   QDateTime::fromSecsSinceEpoch(1600000000));
        QVERIFY(QDir().mkpath(target));

        const QString failure = pasteAndKillHalfway(fixture.native(QStringLiteral("c:\\")),
                                                    fixture.native(QStringLiteral("d:\\")));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        const QStringList whole = filesPicture(source);
        int named = 0;
        for (const QString& line : filesPicture(target)) {
            if (QFileInfo(line.section(QLatin1Char(' '), 0, 0)).fileName().startsWith(QLatin1Char('.')))
                continue; // a draft under a temporary name of its own
            QVERIFY2(whole.contains(line), qPrintable(line));
            ++named;
        }
        QVERIFY(named > 0); // the files before the big one were copied
        QVERIFY(!QFileInfo::exists(target + QStringLiteral("/b/file6.txt")));

        const engine::CopyResult after =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                                   PasteRule::OnlyWhereNeeded));

        QCOMPARE(after.errorNumber, 0);
        QCOMPARE(filesPicture(target), whole);
    }
};

int main(int argc, char** argv) {
    // The child of killedPooledCopyLeavesNoPartialFile: it stops in the big file, the other threads
    // going on meanwhile.
    if (argc == 4 && qstrcmp(argv[1], killedPasteSwitch) == 0)
        return pasteUntilKilled(argv[2], argv[3], bigBytes, poolThreads);
    QCoreApplication app(argc, argv);
    TestPooledCopies test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_pooledCopies.moc"
