// SMB shares as a desktop mounts them, through gvfs and through smbnetfs, on a Samba server of the test's
// own; what arrived is read on the server's own disk. A tree arrives exact in both paste rules, with its
// times, and a second "only where needed" copies nothing; nothing of the program's own stays on the
// server; a copying process killed halfway leaves no part of a file under a file's name; a server whose
// rename fails keeps the file a paste would replace; and while the server stalls the window answers,
// Stop and Exit land, and the run ends with an error that names the file.
#include "support/EngineFixture.h"
#include "support/KilledPaste.h"
#include "support/PasteRuns.h"
#include "support/SmbShare.h"
#include "support/TreeFiles.h"

#include "engine/pool/CopyPool.h"
#include "main/frmDravelin.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <atomic>
#include <type_traits>

using namespace testing;
using engine::PasteRule;

namespace {

// What is clicked while the server stalls.
enum class Click { Stop, Exit, Nothing };

} // namespace

Q_DECLARE_METATYPE(testing::SmbClient)
Q_DECLARE_METATYPE(Click)

namespace {

// The tree of every paste: a dozen small files in a few folders, an empty one, and one of 3 MiB, which
// the killed copy and the stalled server are met in.
const QStringList smallFiles{
    "top.txt",    "leeg/empty", "map1/a.txt", "map1/b.txt", "map1/diep/c.txt", "map1/diep/notities.txt",
    "map2/d.txt", "map2/e.txt", "map3/f.txt", "map3/g.txt", "map3/h.txt",      "map3/onder/i.txt"};
const QString bigFile = QStringLiteral("map2/groot.bin");
constexpr qint64 bigBytes = qint64(3) << 20;
const int treeFiles = static_cast<int>(smallFiles.size()) + 1;

QByteArray bigContent() {
    return countingBytes(bigBytes);
}

void makeTree(const QString& nativeRoot) {
    makeFiles(nativeRoot, smallFiles);
    createFile(nativeRoot + QLatin1Char('/') + bigFile, bigContent());
    setMtimeNs(nativeRoot + QLatin1Char('/') + bigFile, 1650000001, 250000000);
}

bool isOwnName(const QString& name) {
    return name.startsWith(QStringLiteral(".dravelin-"));
}

// The files below root, hidden ones too, but for those of the program's own, which a case of their own
// looks for.
QStringList filesBelow(const QString& root) {
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        if (const QString path = it.next(); !isOwnName(it.fileName()))
            files.append(path);
    files.sort();
    return files;
}

// One line per file below root: relative path, size and content hash.
QStringList contentPicture(const QString& root) {
    QStringList lines;
    for (const QString& path : filesBelow(root)) {
        const QByteArray bytes = readFile(path);
        lines.append(QDir(root).relativeFilePath(path) + QLatin1Char(' ') + QString::number(bytes.size()) +
                     QLatin1Char(' ') +
                     QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex()));
    }
    return lines;
}

// One line per file below root: relative path and its time in whole seconds, as SMB keeps it (it
// drops what is below the second).
QStringList timesPicture(const QString& root) {
    QStringList lines;
    for (const QString& path : filesBelow(root))
        lines.append(QDir(root).relativeFilePath(path) + QLatin1Char(' ') +
                     QString::number(mtimeNs(path) / 1000000000));
    return lines;
}

// The files and folders of the program's own anywhere on the server's disk: temporary copies and the
// probes that find a drive's traits.
QStringList ownNamesBelow(const QString& root) {
    QStringList found;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isOwnName(it.fileName()))
            found.append(QDir(root).relativeFilePath(path));
    }
    return found;
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

void addClientColumn() {
    QTest::addColumn<SmbClient>("client");
}
void addClientRows(const char* suffix = "") {
    addClientColumn();
    QTest::addRow("gvfs%s", suffix) << SmbClient::Gvfs;
    QTest::addRow("smbnetfs%s", suffix) << SmbClient::Smbnetfs;
}
void addClientAndRuleRows() {
    addClientColumn();
    QTest::addColumn<PasteRule>("rule");
    for (const auto& [rule, ruleName] : pasteRules) {
        QTest::addRow("gvfs, %s", ruleName) << SmbClient::Gvfs << rule;
        QTest::addRow("smbnetfs, %s", ruleName) << SmbClient::Smbnetfs << rule;
    }
}

// The window's file system, noting when a copy failed: then the test lets a stalled server answer again.
class FailureNotingFileSystem : public host::ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    std::atomic<bool> failed{false};
    std::atomic<qint64> failedAtMs{-1};

    qint64 failedAfter(const QElapsedTimer& since) const {
        return failedAtMs < 0 ? -1 : failedAtMs - since.msecsSinceReference();
    }

    std::unique_ptr<host::FolderCopies> folderCopies(const QString& sourceFolder,
                                                     const QString& targetFolder) override {
        return std::make_unique<Copies>(ScriptedFileSystem::folderCopies(sourceFolder, targetFolder), *this);
    }
    using FileSystem::copyFile;
    void copyFile(const QString& source, const QString& target,
                  const std::function<void()>& betweenSlices) override {
        noting([&] { ScriptedFileSystem::copyFile(source, target, betweenSlices); });
    }

private:
    template <typename Call> std::invoke_result_t<Call> noting(Call call) {
        try {
            return call();
        } catch (...) {
            if (!failed.exchange(true)) {
                QElapsedTimer now;
                now.start();
                failedAtMs = now.msecsSinceReference();
            }
            throw;
        }
    }

    class Prepared : public host::PreparedCopy {
    public:
        Prepared(std::unique_ptr<host::PreparedCopy> real, FailureNotingFileSystem& fs)
            : real_(std::move(real))
            , fs_(fs) {}
        void publish() override {
            fs_.noting([this] { real_->publish(); });
        }

    private:
        std::unique_ptr<host::PreparedCopy> real_;
        FailureNotingFileSystem& fs_;
    };

    class Copies : public host::FolderCopies {
    public:
        Copies(std::unique_ptr<host::FolderCopies> real, FailureNotingFileSystem& fs)
            : real_(std::move(real))
            , fs_(fs) {}
        bool isNeeded(const QString& name, int timeTick) override {
            return fs_.noting([&] { return real_->isNeeded(name, timeTick); });
        }
        std::unique_ptr<host::PreparedCopy> prepare(const QString& name,
                                                    const std::function<void()>& betweenSlices) override {
            return std::make_unique<Prepared>(fs_.noting([&] { return real_->prepare(name, betweenSlices); }),
                                              fs_);
        }
        std::optional<qint64> sourceLength(const QString& name) override { return real_->sourceLength(name); }
        std::optional<host::TargetRoom> targetRoom() override { return real_->targetRoom(); }

    private:
        std::unique_ptr<host::FolderCopies> real_;
        FailureNotingFileSystem& fs_;
    };
};

} // namespace

class TestSmbShares : public QObject {
    Q_OBJECT
private slots:
    // A tree pasted in either rule arrives whole on the server's disk, older files of the target
    // replaced: every file with its content byte for byte, and with the source's time in whole seconds.
    void treeArrivesExact_data() { addClientAndRuleRows(); }
    void treeArrivesExact() {
        QFETCH(SmbClient, client);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        const SmbShare share(client, fixture.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString onServer = share.serverFolder() + QStringLiteral("/dst");
        makeTree(source);
        // An older version of two files waits in the target.
        for (const char* older : {"top.txt", "map1/b.txt"})
            createFile(onServer + QLatin1Char('/') + QLatin1String(older), "oud",
                       QDateTime::fromSecsSinceEpoch(1500000000));

        const engine::CopyResult done = fixture.run(
            folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        QCOMPARE(outcome(done), outcome(treeFiles));
        QCOMPARE(foldersPicture(onServer), foldersPicture(source));
        QCOMPARE(contentPicture(onServer), contentPicture(source));
        QCOMPARE(timesPicture(onServer), timesPicture(source));
    }

    // Right after a paste, "only where needed" finds every file there with its time and copies none.
    void secondPasteCopiesNothing_data() { addClientAndRuleRows(); }
    void secondPasteCopiesNothing() {
        QFETCH(SmbClient, client);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        const SmbShare share(client, fixture.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        makeTree(source);
        const engine::CopyResult first = fixture.run(
            folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));
        QCOMPARE(outcome(first), outcome(treeFiles));

        const engine::CopyResult again =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                                   PasteRule::OnlyWhereNeeded));

        QCOMPARE(outcome(again), outcome(0));
        QCOMPARE(contentPicture(share.serverFolder() + QStringLiteral("/dst")), contentPicture(source));
    }

    // After pastes in both rules, to a new folder and over the files of the last, the server's disk holds
    // nothing of the program's own: no temporary copy, no probe of the drive's traits.
    void nothingOfItsOwnIsLeft_data() { addClientRows(); }
    void nothingOfItsOwnIsLeft() {
        QFETCH(SmbClient, client);
        EngineFixture fixture;
        const SmbShare share(client, fixture.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        makeTree(fixture.native(QStringLiteral("c:\\src")));

        for (const PasteRule rule : {PasteRule::OnlyWhereNeeded, PasteRule::ReplaceAll}) {
            const engine::CopyResult done = fixture.run(
                folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));
            QCOMPARE(done.errorNumber, 0);
            QCOMPARE(ownNamesBelow(share.serverFolder()).join(QStringLiteral(", ")), QString());
        }
    }

    // A process killed (SIGKILL) halfway through the big file leaves no part of it under the file's name
    // on the server: the file it was replacing is as it was, every file there is whole. The next paste,
    // only where needed, completes the tree and takes away what the killed one left.
    void killedCopyLeavesNoPartialFile_data() { addClientRows(); }
    void killedCopyLeavesNoPartialFile() {
        QFETCH(SmbClient, client);
        EngineFixture fixture;
        const SmbShare share(client, fixture.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString onServer = share.serverFolder() + QStringLiteral("/dst");
        makeTree(source);
        createFile(onServer + QLatin1Char('/') + bigFile, "de vorige versie",
                   QDateTime::fromSecsSinceEpoch(1500000000));

        const QString failure = pasteAndKillHalfway(fixture.native(QStringLiteral("c:\\")),
                                                    fixture.native(QStringLiteral("d:\\")));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));

        QCOMPARE(readFile(onServer + QLatin1Char('/') + bigFile), QByteArray("de vorige versie"));
        const QStringList whole = contentPicture(source);
        int named = 0;
        for (const QString& line : contentPicture(onServer)) {
            if (line.startsWith(bigFile))
                continue;
            QVERIFY2(whole.contains(line), qPrintable(line));
            ++named;
        }
        QVERIFY(named > 0); // files before the big one were copied

        const engine::CopyResult after =
            fixture.run(folderTree(fixture.engine, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
                                   PasteRule::OnlyWhereNeeded));

        QCOMPARE(after.errorNumber, 0);
        QCOMPARE(contentPicture(onServer), whole);
        QCOMPARE(ownNamesBelow(onServer).join(QStringLiteral(", ")), QString()); // no temporary is left
    }

    // A server whose rename fails (EACCES from the server's own rename) while a paste replaces a file:
    // the earlier file keeps its name, its content and its time on the server, nothing is left beside
    // it, and the run ends with an error at that file.
    void failedServerRenameKeepsTheFile_data() { addClientAndRuleRows(); }
    void failedServerRenameKeepsTheFile() {
        QFETCH(SmbClient, client);
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        SmbShare share(client, fixture.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const QByteArray newer("de nieuwe versie, langer dan de vorige");
        const QByteArray older("de vorige versie");
        createFile(fixture.native(QStringLiteral("c:\\src\\a.txt")), newer,
                   QDateTime::fromSecsSinceEpoch(1600000000));
        const QString onServer = share.serverFolder() + QStringLiteral("/dst");
        createFile(onServer + QStringLiteral("/a.txt"), older, QDateTime::fromSecsSinceEpoch(1500000000));
        // A first paste, with the server as it is, to a folder of its own: the drive is known then.
        QDir().mkpath(share.serverFolder() + QStringLiteral("/nieuw"));
        const engine::CopyResult toNewName =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\nieuw"), rule));
        QCOMPARE(outcome(toNewName), outcome(1));
        if (!share.failServerRenames())
            QSKIP(qPrintable(share.whyNot()));

        const engine::CopyResult overOlder =
            fixture.run(folderFiles(QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"), rule));

        share.endRenameFailures();
        QVERIFY2(overOlder.errorNumber != 0, qPrintable(outcome(overOlder)));
        QCOMPARE(overOlder.errorPath, QStringLiteral("d:\\dst\\a.txt"));
        QCOMPARE(readFile(onServer + QStringLiteral("/a.txt")), older);
        QCOMPARE(mtimeNs(onServer + QStringLiteral("/a.txt")) / 1000000000, qint64(1500000000));
        QCOMPARE(entries(onServer).join(QStringLiteral(", ")), QStringLiteral("a.txt"));
    }

    // The server stops answering (SIGSTOP) while the window pastes the big file: each call there waits
    // 20 seconds or more before it fails. The window goes on answering all the while, and what is
    // clicked a few seconds into the stall lands: Stop, after which the server answers again and the
    // run ends stopped, the file in flight whole; or Exit, which ends the program within 3 seconds. With
    // nothing clicked the run ends with the error, in Dutch, at the file it was copying; once that copy
    // has failed the server answers again, so that what the run does after it takes no longer.
    void stalledServerLeavesTheWindowAnswering_data() {
        addClientColumn();
        QTest::addColumn<Click>("click");
        for (const auto& [client, clientName] :
             {std::pair{SmbClient::Gvfs, "gvfs"}, {SmbClient::Smbnetfs, "smbnetfs"}}) {
            QTest::addRow("%s, Stop", clientName) << client << Click::Stop;
            QTest::addRow("%s, Exit", clientName) << client << Click::Exit;
            QTest::addRow("%s, nothing clicked", clientName) << client << Click::Nothing;
        }
    }
    void stalledServerLeavesTheWindowAnswering() {
        QFETCH(SmbClient, client);
        QFETCH(Click, click);
        // One copy at a time, so that the file in flight is the big one.
        qputenv("DRAVELIN_COPY_THREADS", "1");
        const auto threadsBack = qScopeGuard([] { qunsetenv("DRAVELIN_COPY_THREADS"); });
        BasicWindowFixture<FailureNotingFileSystem> fixture(Start::WhenCalled);
        SmbShare share(client, fixture.drives.native(QStringLiteral("d:\\")));
        if (!share.mounted())
            QSKIP(qPrintable(share.whyNot()));
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        makeTree(source);
        QDir().mkpath(share.serverFolder() + QStringLiteral("/dst"));
        host::CopySeams& seams = fixture.drives.real.copySeams();
        seams.sliceBytes = qint64(64) << 10;
        seams.tryClone = false;
        std::atomic<bool> halfway{false};
        seams.afterSlice = [&halfway](qint64 moved) {
            if (moved >= bigBytes / 2)
                halfway = true;
        };
        fixture.start();
        requestCopy(*fixture.form, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\dst"));

        QElapsedTimer sinceStalled;
        QElapsedTimer sincePump;
        QElapsedTimer sinceExit;
        qint64 longestPause = 0; // but for the wait of Exit itself
        bool postedCallRan = false;
        bool clicked = false;
        qint64 msUntilTheEnd = -1;
        qint64 msUntilStopLanded = -1;
        fixture.toolkit.onEnd = [&] {
            msUntilTheEnd = sinceExit.elapsed();
            sincePump.restart();
        };
        PasteDriver driver(*fixture.form, fixture.toolkit);
        driver.whileRunning = [&] {
            if (!halfway)
                return;
            if (!sinceStalled.isValid()) {
                share.stopServer();
                sinceStalled.start();
                sincePump.start();
                QMetaObject::invokeMethod(
                    fixture.form.get(), [&] { postedCallRan = true; }, Qt::QueuedConnection);
                return;
            }
            if (!sinceExit.isValid() || msUntilTheEnd >= 0)
                longestPause = std::max(longestPause, sincePump.restart());
            if (sinceStalled.elapsed() > 3000 && !clicked) {
                clicked = true;
                if (click == Click::Exit) {
                    sinceExit.start();
                    postTrigger(fixture.form->mnuExitItem);
                } else if (click == Click::Stop) {
                    postClick(fixture.form->cmdPlakStop);
                }
            }
            if (click == Click::Stop && msUntilStopLanded < 0 && fixture.form->privateState().StopPressed) {
                msUntilStopLanded = sinceStalled.elapsed();
                share.continueServer();
            }
            if (fixture.fs.failed || fixture.toolkit.endCalls > 0)
                share.continueServer();
        };
        driver.paste(1);
        share.continueServer();
        qInfo("the copy failed %lld ms after the server stopped; the run ended after %lld ms",
              static_cast<long long>(fixture.fs.failedAfter(sinceStalled)),
              static_cast<long long>(sinceStalled.elapsed()));

        QVERIFY(sinceStalled.isValid()); // the big file was being copied when the server stopped
        QVERIFY(postedCallRan);
        QVERIFY2(longestPause < 1000, qPrintable(QString::number(longestPause)));
        switch (click) {
        case Click::Exit:
            QCOMPARE(fixture.toolkit.endCalls, 1);
            QVERIFY2(msUntilTheEnd >= 0 && msUntilTheEnd < 3000, qPrintable(QString::number(msUntilTheEnd)));
            break;
        case Click::Nothing: {
            const QStringList status = lines(driver.closingStatus);
            // A call cut off by the server that stopped answering: the drive is not ready.
            QCOMPARE(status.first(), QStringLiteral("Er is een fout opgetreden! Fout: 71"));
            QCOMPARE(status.last(), QStringLiteral("d:\\dst\\map2\\groot.bin"));
            break;
        }
        case Click::Stop:
            QVERIFY(msUntilStopLanded > 0);
            QCOMPARE(driver.closingStatus, QStringLiteral("Het kopiëren is afgebroken!"));
            QCOMPARE(readFile(share.serverFolder() + QStringLiteral("/dst/") + bigFile), bigContent());
            break;
        }
    }
};

int main(int argc, char** argv) {
    // The child of killedCopyLeavesNoPartialFile, with as many copies at once as a paste makes.
    if (argc == 4 && qstrcmp(argv[1], killedPasteSwitch) == 0)
        return pasteUntilKilled(argv[2], argv[3], bigBytes, engine::CopyPool::defaultThreads());
    QApplication app(argc, argv);
    TestSmbShares test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_smbShares.moc"
