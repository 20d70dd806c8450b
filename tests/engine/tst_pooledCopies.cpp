// Several files of a folder copied at once: the copies are made out of order, as the threads of the
// pool finish them, and still take their names strictly in list order. The scripted file system holds
// chosen copies back and lets later ones finish first. These tests also run under ThreadSanitizer.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/Gate.h"
#include "support/ImageDrive.h"
#include "support/KilledPaste.h"
#include "support/SmallFileSystem.h"
#include "support/TreeFiles.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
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
#include <tuple>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

Q_DECLARE_METATYPE(testing::ImageKind)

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
        // Drafts written under their own dot names are not named files.
        QStringList named = allFiles(targetRoot);
        named.removeIf(
            [](const QString& path) { return QFileInfo(path).fileName().startsWith(QLatin1Char('.')); });
        if (named.size() != count)
            mismatches.append(QStringLiteral("count %1 with %2 files named").arg(count).arg(named.size()));
    }
};

// A progress that checks its count as CountCheckingProgress does and presses Stop itself once the
// count reaches stopAt (never where stopAt is below zero).
class StopAtCount : public CountCheckingProgress {
public:
    explicit StopAtCount(int stopAt)
        : stopAt_(stopAt) {}
    void showFilesCopied(qint32 count) override {
        CountCheckingProgress::showFilesCopied(count);
        if (stopAt_ >= 0 && count >= stopAt_)
            pressed_.store(true);
    }
    bool stopRequested() override {
        CountCheckingProgress::stopRequested();
        return pressed_.load();
    }
    bool stopPending() const override { return pressed_.load(); }

private:
    const int stopAt_;
    std::atomic<bool> pressed_ = false;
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

    // The folders after the current one are made and their copies begun while its files are named, and
    // whatever ends the walk early leaves them as a walk one folder at a time would have: at Stop and
    // at an error a folder made ahead that the walk never reached is gone again, a folder of the user's
    // stays, the first error in list order is the one given though a later folder's file failed first,
    // and a folder marked once its copies were made still gets none of them.
    void foldersOpenedAheadEndAsTheWalkLeavesThem_data() {
        QTest::addColumn<bool>("stop");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<bool>("markB");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QStringList>("named");
        QTest::addColumn<QStringList>("folders");
        QTest::newRow("stop") << true << false << false << outcome(2) << QStringList{"a/1.txt", "a/2.txt"}
                              << QStringList{"a", "c"};
        QTest::newRow("error") << false << true << false
                               << outcome(1, host::errors::PermissionDenied,
                                          QStringLiteral("d:\\dst\\a\\2.txt"))
                               << QStringList{"a/1.txt"} << QStringList{"a", "c"};
        QTest::newRow("marked during the run")
            << false << false << true << outcome(4) << QStringList{"a/1.txt", "a/2.txt", "a/3.txt", "c/1.txt"}
            << QStringList{"a", "b", "c"};
    }
    void foldersOpenedAheadEndAsTheWalkLeavesThem() {
        QFETCH(bool, stop);
        QFETCH(bool, fail);
        QFETCH(bool, markB);
        QFETCH(QString, expected);
        QFETCH(QStringList, named);
        QFETCH(QStringList, folders);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(poolThreads);
        fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
        makeFiles(fixture.native(QStringLiteral("c:\\src")),
                  {"a/1.txt", "a/2.txt", "a/3.txt", "b/1.txt", "b/2.txt", "b/3.txt", "c/1.txt"});
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        // c is the user's own folder, there before the paste.
        QVERIFY(QDir().mkpath(target + QStringLiteral("/c")));
        Seen seen;
        StopFromAnotherThread progress(seen);
        fixture.fs.afterPrepared = [&seen](const QString& source, const QString&) {
            seen.note(QStringLiteral("prepared ") + source);
        };
        fixture.fs.preparationEnded = [&seen](const QString& source, const QString&) {
            seen.note(QStringLiteral("ended ") + source);
        };
        if (fail) {
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\a\\2.txt"),
                                                 host::errors::PermissionDenied);
            fixture.fs.failingCopyTargets.insert(QStringLiteral("d:\\dst\\b\\1.txt"), host::errors::DiskFull);
        }
        // a's second file waits until b's copies have been made or have failed, ahead of their turn, and
        // the run has asked for Stop past a's first file.
        std::atomic<bool> heldLongEnough = false;
        fixture.fs.beforeCopy = [&](const QString& source, const QString&) {
            if (source != QStringLiteral("c:\\src\\a\\2.txt"))
                return;
            const QStringList before = fail ? QStringList{QStringLiteral("ended c:\\src\\b\\1.txt")}
                                            : QStringList{QStringLiteral("prepared c:\\src\\b\\3.txt"),
                                                          QStringLiteral("stop? at 1")};
            heldLongEnough.store(seen.waitFor(before));
            progress.pressed.store(stop);
        };
        // Marked once a's second file has its name: b's copies are made by then.
        progress.afterCall = [&](const QString& line) {
            if (markB && line == QStringLiteral("files 2/3"))
                progress.marked.insert(2);
        };
        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);

        const engine::CopyResult result = fixture.engine.run(request, progress);

        QVERIFY(heldLongEnough.load());
        QCOMPARE(outcome(result), expected);
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        QCOMPARE(allFiles(target), named);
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
        // The tree's files stand in folders of their own, which the walk could open ahead of their turn.
        QStringList paths = files;
        if (command == CopyCommand::FolderTree)
            for (qsizetype i = 0; i < paths.size(); ++i)
                paths[i] =
                    QStringLiteral("%1/%2").arg(QChar(static_cast<char16_t>(u'a' + i % 4))).arg(files[i]);
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeFiles(source, paths);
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

    // A nearly full target: a copy begun ahead of its turn never takes the room of a file before it.
    // With any number of threads the paste copies the files one thread copies and ends with "Schijf
    // vol" at the first file in list order that does not fit, where the drafts made ahead filled the
    // drive early (16 MiB took 1 to 9 files of 1 MiB instead of 16). Replacing, the earlier version of a
    // file gives its room back only once the copy has its name.
    void nearlyFullTargetFillsInListOrder_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<int>("threads");
        QTest::addColumn<QByteArray>("driveSize");
        QTest::addColumn<int>("files");
        QTest::addColumn<qint64>("fileBytes");
        QTest::addColumn<qint64>("earlierBytes"); // of an older version in the target; 0: none
        QTest::addColumn<int>("fitting");         // as one thread copies them
        constexpr qint64 kib = 1024;
        const auto addRows = [&](CopyCommand command, const char* commandName, int threads) {
            QTest::addRow("%s, 30 of 1 MiB onto 16 MiB, %d threads", commandName, threads)
                << command << threads << QByteArray("16m") << 30 << 1024 * kib << qint64{0} << 16;
            QTest::addRow("%s, 2 of 700 KiB onto 1 MiB, %d threads", commandName, threads)
                << command << threads << QByteArray("1m") << 2 << 700 * kib << qint64{0} << 1;
            // 30 of 100 KiB leave 13,384 KiB; each copy needs 1,024 KiB beside the file it replaces and
            // takes 924 KiB more once named: 14 fit.
            QTest::addRow("%s, 30 of 1 MiB over 100 KiB onto 16 MiB, %d threads", commandName, threads)
                << command << threads << QByteArray("16m") << 30 << 1024 * kib << 100 * kib << 14;
        };
        for (const int threads : {1, 2, 4, 16})
            addRows(CopyCommand::FolderFiles, "folder", threads);
        addRows(CopyCommand::FolderTree, "tree", poolThreads);
        addRows(CopyCommand::CheckedFiles, "checked files", poolThreads);
    }
    void nearlyFullTargetFillsInListOrder() {
        QFETCH(CopyCommand, command);
        QFETCH(int, threads);
        QFETCH(QByteArray, driveSize);
        QFETCH(int, files);
        QFETCH(qint64, fileBytes);
        QFETCH(qint64, earlierBytes);
        QFETCH(int, fitting);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(threads);
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        const SmallFileSystem drive(target, driveSize.constData());
        if (!drive.mounted())
            QSKIP(qPrintable(drive.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        QStringList names;
        const QByteArray content = countingBytes(fileBytes);
        for (int i = 1; i <= files; ++i) {
            names.append(QStringLiteral("%1.bin").arg(i, 2, 10, QLatin1Char('0')));
            createFile(source + QLatin1Char('/') + names.last(), content,
                       QDateTime::fromSecsSinceEpoch(1600000000));
            if (earlierBytes > 0)
                createFile(target + QLatin1Char('/') + names.last(), QByteArray(earlierBytes, 'e'),
                           QDateTime::fromSecsSinceEpoch(1500000000));
        }
        const PasteRule rule = earlierBytes > 0 ? PasteRule::OnlyWhereNeeded : PasteRule::ReplaceAll;

        const engine::CopyRequest request =
            requestFor(fixture.engine, fixture.fs, command, rule, QStringLiteral("c:\\src"),
                       QStringLiteral("d:\\dst"), names);

        const engine::CopyResult result = fixture.run(request);

        QCOMPARE(outcome(result),
                 outcome(fitting, host::errors::DiskFull, QStringLiteral("d:\\dst\\") + names[fitting]));
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));
        const QStringList copied = only(filesPicture(source), names.mid(0, fitting));
        QCOMPARE(only(filesPicture(target), names.mid(0, fitting)), copied);
        QCOMPARE(leftovers(target), QStringList());
    }

    // On drives of blocks and clusters, whose file systems keep more of a file than its content (the
    // block maps of ext2; exFAT's folder clusters, through a driver that takes two requests at once), a
    // pool fills a nearly full image with exactly the files one thread copies, and fails the same one.
    // A tree onto a nearly full target fills in the walk's order, though the folders after the current
    // one begin their copies ahead: the same files arrive as with one thread, and "Schijf vol" is at the
    // same file. The first folder holds more small files than the pool begins ahead at once; were its
    // later files' room not taken before the next folders take theirs, the large files of those would
    // fill the drive first.
    void nearlyFullTreeFillsInTheWalkOrder_data() {
        QTest::addColumn<int>("threads");
        for (const int threads : {2, 4, 16})
            QTest::addRow("%d threads", threads) << threads;
    }
    void nearlyFullTreeFillsInTheWalkOrder() {
        QFETCH(int, threads);
        const auto paste = [](int poolSize, QStringList& arrived) {
            EngineFixture fixture;
            fixture.engine.setCopyThreads(poolSize);
            const QString target = fixture.native(QStringLiteral("d:\\dst"));
            const SmallFileSystem drive(target, "16m");
            if (!drive.mounted())
                return QStringLiteral("skip: ") + drive.whyNot();
            const QString source = fixture.native(QStringLiteral("c:\\src"));
            const QByteArray small = countingBytes(qint64(256) << 10);
            const QByteArray large = countingBytes(qint64(1) << 20);
            const auto make = [&](const char* folder, int count, const QByteArray& content) {
                for (int k = 1; k <= count; ++k)
                    createFile(source + QStringLiteral("/%1/%2.bin")
                                            .arg(QLatin1String(folder))
                                            .arg(k, 2, 10, QLatin1Char('0')),
                               content, QDateTime::fromSecsSinceEpoch(1600000000));
            };
            make("a", 40, small);
            make("b", 6, large);
            make("c", 4, large);
            const engine::CopyResult result = fixture.run(folderTree(
                fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));
            if (!fixture.fs.waitUntilCopiesLetGo(10s))
                return QStringLiteral("copies still held");
            arrived = filesPicture(target);
            arrived.append(leftovers(target));
            return outcome(result);
        };
        QStringList alone;
        const QString oneThread = paste(1, alone);
        if (oneThread.startsWith(QLatin1String("skip: ")))
            QSKIP(qPrintable(oneThread));
        QVERIFY2(oneThread.contains(QLatin1String("error 61")), qPrintable(oneThread));
        QStringList pooled;
        QCOMPARE(paste(threads, pooled), oneThread);
        QCOMPARE(pooled, alone);
    }

    void imageFillsAsWithOneThread_data() {
        QTest::addColumn<ImageKind>("kind");
        QTest::newRow("ext2") << ImageKind::Ext2WholeSeconds;
        QTest::newRow("exFAT through FUSE") << ImageKind::ExfatThroughFuse;
    }
    void imageFillsAsWithOneThread() {
        QFETCH(ImageKind, kind);
        // The outcome of a paste of 80 files of 1 MiB onto an image of 64 MiB made for it, or why no
        // image could be mounted.
        const auto pasteOntoAFreshImage = [kind](int threads, QString& whyNot) {
            EngineFixture fixture;
            fixture.engine.setCopyThreads(threads);
            const ImageDrive drive(kind, fixture.native(QStringLiteral("d:\\dst")));
            if (!drive.mounted()) {
                whyNot = drive.whyNot();
                return QString();
            }
            const QString source = fixture.native(QStringLiteral("c:\\src"));
            const QByteArray content = countingBytes(qint64(1) << 20);
            for (int i = 1; i <= 80; ++i)
                createFile(source + QStringLiteral("/%1.bin").arg(i, 2, 10, QLatin1Char('0')), content,
                           QDateTime::fromSecsSinceEpoch(1600000000));
            return outcome(fixture.run(
                folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll)));
        };
        QString whyNot;
        const QString alone = pasteOntoAFreshImage(1, whyNot);
        if (!whyNot.isEmpty())
            QSKIP(qPrintable(whyNot));
        QVERIFY2(alone.contains(QStringLiteral(", error 61 at ")), qPrintable(alone));

        QCOMPARE(pasteOntoAFreshImage(8, whyNot), alone);
    }

    // The copies under way, the file whose turn it is included, hold no more than a fixed budget of
    // bytes together, whatever room the target has: of files of 100 MiB no more than two are under way
    // at once, where all six were without it. The files are sparse, so the test writes next to nothing.
    void copiesUnderWayStayWithinTheirBytes() {
        EngineFixture fixture;
        fixture.engine.setCopyThreads(poolThreads);
        constexpr qint64 fileBytes = qint64(100) << 20;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QStringList files;
        for (int i = 1; i <= 6; ++i) {
            files.append(QStringLiteral("%1.bin").arg(i));
            QFile file(source + QLatin1Char('/') + files.last());
            QVERIFY(QDir().mkpath(source) && file.open(QIODevice::WriteOnly) && file.resize(fileBytes));
        }
        QVERIFY(QDir().mkpath(target));
        std::atomic<int> underWay = 0;
        std::atomic<int> most = 0;
        fixture.fs.beforeCopy = [&](const QString&, const QString&) {
            const int now = ++underWay;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(20ms);
        };
        fixture.fs.beforeNaming = [&](const QString&, const QString&) { --underWay; };

        const engine::CopyResult result = fixture.run(
            folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), PasteRule::ReplaceAll));

        QCOMPARE(outcome(result), outcome(static_cast<int>(files.size())));
        QVERIFY2(most.load() <= 2, qPrintable(QStringLiteral("%1 under way at once").arg(most.load())));
        for (const QString& name : files)
            QCOMPARE(QFileInfo(target + QLatin1Char('/') + name).size(), fileBytes);
    }

    // The promises of a run hold whatever the pool's size, from none beside the walking thread to far
    // more threads than files in a folder: the files before the first error in list order, or before
    // Stop, are named and counted as they are named, no file after them is, and no draft is left.
    // Copies are held back at random, so that later ones finish first.
    void promisesHoldAtEveryPoolSize_data() {
        QTest::addColumn<int>("threads");
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<QString>("failing"); // the file whose copy fails, or none
        QTest::addColumn<int>("stopAt");      // the count at which Stop is pressed, or -1
        QTest::addColumn<int>("named");       // the files before the end, in list order
        for (const int threads : {1, 2, 4, 16, 64}) {
            for (const auto& [command, name, folder] : {std::tuple{CopyCommand::FolderFiles, "folder", ""},
                                                        std::tuple{CopyCommand::FolderTree, "tree", "b/"}}) {
                const int before = command == CopyCommand::FolderTree ? 12 + 6 : 6;
                QTest::addRow("%s, %d threads, whole", name, threads)
                    << threads << command << QString() << -1
                    << (command == CopyCommand::FolderTree ? 36 : 12);
                QTest::addRow("%s, %d threads, error", name, threads)
                    << threads << command << QLatin1String(folder) + QStringLiteral("107.txt") << -1
                    << before;
                QTest::addRow("%s, %d threads, stop", name, threads)
                    << threads << command << QString() << before << before;
            }
        }
    }
    void promisesHoldAtEveryPoolSize() {
        QFETCH(int, threads);
        QFETCH(CopyCommand, command);
        QFETCH(QString, failing);
        QFETCH(int, stopAt);
        QFETCH(int, named);
        EngineFixture fixture;
        fixture.engine.setCopyThreads(threads);
        fixture.drives.real.copySeams().temporaries = host::TemporaryFiles::NamedOnly;
        // Folders a, b and c of twelve files each for the tree; the folder copy takes c:\src\b alone.
        QStringList files;
        for (const char* folder : {"a", "b", "c"})
            for (int i = 1; i <= 12; ++i)
                files.append(QStringLiteral("%1/%2.txt").arg(QLatin1String(folder)).arg(100 + i));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), files);
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        QVERIFY(QDir().mkpath(target));
        const bool tree = command == CopyCommand::FolderTree;
        const QString sourceFolder = tree ? QStringLiteral("c:\\src") : QStringLiteral("c:\\src\\b");
        QStringList inListOrder;
        for (const QString& file : files)
            if (tree || file.startsWith(QLatin1String("b/")))
                inListOrder.append(tree ? file : file.mid(2));

        std::atomic<unsigned> jitter = 12345;
        fixture.fs.beforeCopy = [&](const QString&, const QString&) {
            const unsigned next = jitter.fetch_add(2654435761u) * 2654435761u;
            std::this_thread::sleep_for(std::chrono::microseconds(next % 3000));
        };
        if (!failing.isEmpty())
            fixture.fs.failingCopyTargets.insert(
                QStringLiteral("d:\\dst\\") + QString(failing).replace(QLatin1Char('/'), QLatin1Char('\\')),
                host::errors::DiskFull);
        StopAtCount progress(stopAt);
        progress.targetRoot = target;

        const engine::CopyResult result = fixture.engine.run(
            tree ? folderTree(fixture.engine, sourceFolder, QStringLiteral("d:\\dst"), PasteRule::ReplaceAll)
                 : folderFiles(sourceFolder, QStringLiteral("d:\\dst"), PasteRule::ReplaceAll),
            progress);
        QVERIFY(fixture.fs.waitUntilCopiesLetGo(10s));

        const QString failedPath =
            failing.isEmpty()
                ? QString()
                : QStringLiteral("d:\\dst\\") + QString(failing).replace(QLatin1Char('/'), QLatin1Char('\\'));
        QCOMPARE(outcome(result), outcome(named, failing.isEmpty() ? 0 : host::errors::DiskFull, failedPath));
        QCOMPARE(progress.mismatches, QStringList());
        QCOMPARE(allFiles(target), inListOrder.mid(0, named));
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
