// What a paste may be trusted with on a real drive, by the engine alone: names that differ only in case
// are two files, a file that changed after it was listed is not passed off as copied, a link in the
// target never carries a write elsewhere, new folders keep their privacy, and a killed copy's temporary
// file does not outlive the next run.

#include "host/HostError.h"
#include "support/EngineFixture.h"
#include "support/TreeFiles.h"
#include "support/UndoAtTheEnd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using namespace testing;
using engine::CopyCommand;
using engine::PasteRule;

namespace {

// Every paste here goes from c:\src into d:\dst.
engine::CopyResult paste(EngineFixture& fixture, CopyCommand command, PasteRule rule,
                         const QStringList& checked = {}) {
    return fixture.run(requestFor(fixture.engine, fixture.fs, command, rule, QStringLiteral("c:\\src"),
                                  QStringLiteral("d:\\dst"), checked));
}

// Everything in a folder, hidden entries and leftovers of a copy included, by exact name.
QStringList entriesOf(const QString& nativeFolder) {
    QStringList entries =
        QDir(nativeFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort(Qt::CaseSensitive);
    return entries;
}

// A copy that opened a FIFO the plain way would wait for a writer for ever. Should that happen, this
// guard plays the writer after a long while: it opens the FIFO for writing and closes it again, which
// ends the copy's wait with an empty read, and notes that it had to.
class FifoWaitBreaker {
public:
    explicit FifoWaitBreaker(const QString& nativeFifo)
        : path_(QFile::encodeName(nativeFifo))
        , thread_([this] { watch(); }) {}
    ~FifoWaitBreaker() {
        {
            const std::lock_guard lock(mutex_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }
    FifoWaitBreaker(const FifoWaitBreaker&) = delete;
    FifoWaitBreaker& operator=(const FifoWaitBreaker&) = delete;

    bool hadToBreakIn() const { return brokeIn_; }

private:
    void watch() {
        std::unique_lock lock(mutex_);
        if (wake_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; }))
            return;
        while (!done_) {
            const int fd = ::open(path_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                brokeIn_ = true;
                ::close(fd);
            }
            wake_.wait_for(lock, std::chrono::milliseconds(200), [this] { return done_; });
        }
    }

    QByteArray path_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool done_ = false;
    std::atomic<bool> brokeIn_ = false;
    std::thread thread_; // last: it uses everything above
};

} // namespace

class TestCopyGuarantees : public QObject {
    Q_OBJECT
private slots:
    // Names that differ only in case are two files, and Case and case two folders, in all six pastes.
    // Only where needed, the target's FAQ.html stands in the same second as both source files, so a
    // look that let FAQ.html answer for faq.html would leave faq.html out.
    void caseTwinsStayApart_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QStringList>("expected");
        const QStringList ownFiles{"FAQ.html", "faq.html"};
        const QStringList tree{"FAQ.html", "faq.html", "Case/a.txt", "case/a.txt"};
        addPasteRows([&](QTestData& row, CopyCommand command) {
            row << (command == CopyCommand::FolderTree ? tree : ownFiles);
        });
    }
    void caseTwinsStayApart() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(QStringList, expected);
        EngineFixture fixture;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        // Each file its own content and its own time; the twins differ in time only below the second.
        createFile(source + QStringLiteral("/FAQ.html"), "<p>questions, upper</p>");
        setMtimeNs(source + QStringLiteral("/FAQ.html"), 1600000000, 100);
        createFile(source + QStringLiteral("/faq.html"), "<p>the lower-case questions</p>");
        setMtimeNs(source + QStringLiteral("/faq.html"), 1600000000, 200);
        createFile(source + QStringLiteral("/Case/a.txt"), "in the upper-case folder");
        setMtimeNs(source + QStringLiteral("/Case/a.txt"), 1600003600, 300);
        createFile(source + QStringLiteral("/case/a.txt"), "lower");
        setMtimeNs(source + QStringLiteral("/case/a.txt"), 1600003600, 400);
        createFolder(target);
        if (rule == PasteRule::OnlyWhereNeeded) {
            createFile(target + QStringLiteral("/FAQ.html"), readFile(source + QStringLiteral("/FAQ.html")));
            setMtimeNs(target + QStringLiteral("/FAQ.html"), 1600000000, 100);
        }

        QCOMPARE(paste(fixture, command, rule, {"FAQ.html", "faq.html"}).errorNumber, 0);

        QCOMPARE(filesPicture(target), only(filesPicture(source), expected));
        QCOMPARE(foldersPicture(target),
                 command == CopyCommand::FolderTree ? foldersPicture(source) : QStringList());
    }

    // A listed file that is gone, or has become a FIFO, by the time its turn comes: the paste ends with
    // the error and the file, its case twin does not stand in for it, and the earlier target stays as
    // it was. The file changes once the file before it has been copied, after the paste has made its
    // list.
    void listedFileChangedBeforeItsCopy_data() {
        QTest::addColumn<CopyCommand>("command");
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<bool>("becomesFifo");
        QTest::addColumn<int>("error");
        addPasteRows([](QTestData& row, CopyCommand) { row << false << host::errors::FileNotFound; },
                     ", vanished");
        addPasteRows([](QTestData& row, CopyCommand) { row << true << host::errors::NotARegularFile; },
                     ", became a FIFO");
    }
    void listedFileChangedBeforeItsCopy() {
        QFETCH(CopyCommand, command);
        QFETCH(PasteRule, rule);
        QFETCH(bool, becomesFifo);
        QFETCH(int, error);
        EngineFixture fixture;
        const QString source = fixture.native(QStringLiteral("c:\\src"));
        const QString target = fixture.native(QStringLiteral("d:\\dst"));
        const QString changing = source + QStringLiteral("/Notes.txt");
        createFile(source + QStringLiteral("/a.txt"), "first in the list");
        setMtimeNs(source + QStringLiteral("/a.txt"), 1600000000, 0);
        createFile(changing, "the new notes");
        setMtimeNs(changing, 1650000000, 0);
        createFile(source + QStringLiteral("/notes.TXT"), "its case twin");
        setMtimeNs(source + QStringLiteral("/notes.TXT"), 1660000000, 0);
        const QString oldNotes = target + QStringLiteral("/Notes.txt");
        createFile(oldNotes, "the old notes");
        setMtimeNs(oldNotes, 1500000000, 0);
        const QStringList picturedBefore = filesPicture(target);
        const engine::CopyRequest request = requestFor(
            fixture.engine, fixture.fs, command, rule, QStringLiteral("c:\\src"), QStringLiteral("d:\\dst"),
            {QStringLiteral("a.txt"), QStringLiteral("Notes.txt"), QStringLiteral("notes.TXT")});

        bool changed = false;
        fixture.fs.afterCopy = [&](const QString& from, const QString&) {
            if (changed || from != QStringLiteral("c:\\src\\a.txt"))
                return;
            changed = true;
            QVERIFY(QFile::remove(changing));
            if (becomesFifo)
                QVERIFY(::mkfifo(QFile::encodeName(changing).constData(), 0644) == 0);
        };
        std::optional<FifoWaitBreaker> breaker;
        if (becomesFifo)
            breaker.emplace(changing);

        const engine::CopyResult result = fixture.run(request);

        QVERIFY(changed);
        if (breaker)
            QVERIFY2(!breaker->hadToBreakIn(), "the copy waited on the FIFO for a writer");
        QCOMPARE(outcome(result), outcome(1, error, QStringLiteral("c:\\src\\Notes.txt")));
        QCOMPARE(entriesOf(target), (QStringList{"Notes.txt", "a.txt"}));
        QCOMPARE(readFile(oldNotes), QByteArray("the old notes"));
        QCOMPARE(only(filesPicture(target), {"Notes.txt"}), only(picturedBefore, {"Notes.txt"}));
    }

    // A link where a folder of the copy must be is not written through: the paste ends with the error
    // that names the link, and the folder it leads to stays untouched, whether a file or a new folder
    // was to go through it.
    void linkInTheTarget_data() {
        QTest::addColumn<PasteRule>("rule");
        QTest::addColumn<QString>("sourceFile");
        for (const auto& [rule, name] : pasteRules) {
            QTest::addRow("a file behind it, %s", name) << rule << "sub/f.txt";
            QTest::addRow("a new folder behind it, %s", name) << rule << "sub/deeper/g.txt";
        }
    }
    void linkInTheTarget() {
        QFETCH(PasteRule, rule);
        QFETCH(QString, sourceFile);
        EngineFixture fixture;
        const QString outside = fixture.native(QStringLiteral("e:\\outside"));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"top.txt", sourceFile});
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        createFolder(outside);
        QVERIFY(QFile::link(outside, fixture.native(QStringLiteral("d:\\dst\\sub"))));

        const engine::CopyResult result = paste(fixture, CopyCommand::FolderTree, rule);

        QCOMPARE(entriesOf(outside), QStringList());
        QCOMPARE(outcome(result), outcome(1, host::errors::LinkInTarget, QStringLiteral("d:\\dst\\sub")));
        QVERIFY(QFileInfo(fixture.native(QStringLiteral("d:\\dst\\sub"))).isSymLink());
    }

    // The folder the paste just made is moved away and a link to a folder elsewhere put in its place
    // while the paste goes on: no later file goes through the link or into the moved folder, and the
    // paste ends with the error that names the link.
    void linkSwappedInDuringTheRun_data() { addRuleRows(); }
    void linkSwappedInDuringTheRun() {
        QFETCH(PasteRule, rule);
        EngineFixture fixture;
        const QString outside = fixture.native(QStringLiteral("e:\\outside"));
        const QString made = fixture.native(QStringLiteral("d:\\dst\\sub"));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"sub/a.txt", "sub/b.txt", "sub/c.txt"});
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        createFolder(outside);
        bool swapped = false;
        fixture.fs.afterCopy = [&](const QString&, const QString& to) {
            if (swapped || to != QStringLiteral("d:\\dst\\sub\\a.txt"))
                return;
            swapped = true;
            QVERIFY(QDir().rename(made, fixture.native(QStringLiteral("d:\\moved"))));
            QVERIFY(QFile::link(outside, made));
        };

        const engine::CopyResult result = paste(fixture, CopyCommand::FolderTree, rule);

        QVERIFY(swapped);
        QCOMPARE(entriesOf(outside), QStringList());
        // Nor into the folder that was moved away: it no longer lies below the target.
        QCOMPARE(entriesOf(fixture.native(QStringLiteral("d:\\moved"))), QStringList{"a.txt"});
        QCOMPARE(outcome(result), outcome(1, host::errors::LinkInTarget, QStringLiteral("d:\\dst\\sub")));
    }

    // A new target folder takes the bits of the source folder it copies and always its owner's rwx,
    // whatever the umask: a private folder stays private, a read-only one can still be filled.
    void newFoldersKeepTheirPermissions_data() {
        QTest::addColumn<uint>("umask");
        QTest::addColumn<uint>("sourceMode");
        QTest::addColumn<uint>("expectedMode");
        for (uint mask : {022u, 077u}) {
            QTest::addRow("0700, umask %03o", mask) << mask << 0700u << 0700u;
            QTest::addRow("0750, umask %03o", mask) << mask << 0750u << 0750u;
            QTest::addRow("0555, umask %03o", mask) << mask << 0555u << 0755u;
        }
    }
    void newFoldersKeepTheirPermissions() {
        QFETCH(uint, umask);
        QFETCH(uint, sourceMode);
        QFETCH(uint, expectedMode);
        EngineFixture fixture;
        const QString box = fixture.native(QStringLiteral("c:\\src\\box"));
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"box/f.txt"});
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        // The owner's write bit back, so that the temporary drives can be removed also when the test
        // does not run as root.
        const UndoAtTheEnd removable([box] { ::chmod(QFile::encodeName(box).constData(), 0755); });
        QVERIFY(::chmod(QFile::encodeName(box).constData(), sourceMode) == 0);
        const engine::CopyRequest request = folderTree(fixture.engine, QStringLiteral("c:\\src"),
                                                       QStringLiteral("d:\\dst"), PasteRule::ReplaceAll);

        engine::CopyResult result;
        {
            const mode_t previous = ::umask(umask);
            const UndoAtTheEnd restored([previous] { ::umask(previous); });
            result = fixture.run(request);
        }

        QCOMPARE(outcome(result), outcome(1));
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(fixture.native(QStringLiteral("d:\\dst\\box"))).constData(), &st) ==
                0);
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(expectedMode, 8));
        QCOMPARE(readFile(fixture.native(QStringLiteral("d:\\dst\\box\\f.txt"))), readFile(box + "/f.txt"));
    }

    // A killed copy's temporary file goes at the next run into its folder: also a run that copies
    // nothing, made later by the same engine.
    void leftoverGoesAtTheNextRun() {
        EngineFixture fixture;
        makeFiles(fixture.native(QStringLiteral("c:\\src")), {"a.txt", "sub/b.txt"});
        createFolder(fixture.native(QStringLiteral("d:\\dst")));
        QCOMPARE(outcome(paste(fixture, CopyCommand::FolderTree, PasteRule::OnlyWhereNeeded)), outcome(2));
        const QString killed =
            fixture.native(QStringLiteral("d:\\dst\\sub\\.dravelin-0123456789abcdef.part"));
        createFile(killed, QByteArray(200000, 'k'));

        QCOMPARE(outcome(paste(fixture, CopyCommand::FolderTree, PasteRule::OnlyWhereNeeded)), outcome(0));

        QVERIFY(!QFileInfo::exists(killed));
    }
};

QTEST_GUILESS_MAIN(TestCopyGuarantees)
#include "tst_copyGuarantees.moc"
