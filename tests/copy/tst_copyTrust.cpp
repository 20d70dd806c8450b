// What a paste run may be trusted with, seen through the real window on temporary drives: names that
// differ only in case are two files, a file that changed after it was listed is not passed off as
// copied, a link in the target never carries a write elsewhere, and new folders keep their privacy.

#include "support/PasteRuns.h"
#include "support/TreeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

using namespace testing;

namespace {

// Every run here copies from c:\src to d:\dst.
void request(WindowFixture& fixture, int command, const QStringList& checked = {}) {
    requestCopy(fixture, QStringLiteral("c:\\src"), command, QStringLiteral("d:\\dst"), checked);
}

// Everything in a folder, hidden entries and leftovers of a copy included, by exact name.
QStringList entriesOf(const QString& nativeFolder) {
    QStringList entries =
        QDir(nativeFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    entries.sort(Qt::CaseSensitive);
    return entries;
}

// Undoes a change to the process or the drives when it goes out of scope, also when a check fails.
class UndoAtTheEnd {
public:
    explicit UndoAtTheEnd(std::function<void()> undo)
        : undo_(std::move(undo)) {}
    ~UndoAtTheEnd() { undo_(); }
    UndoAtTheEnd(const UndoAtTheEnd&) = delete;
    UndoAtTheEnd& operator=(const UndoAtTheEnd&) = delete;

private:
    std::function<void()> undo_;
};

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

class TestCopyTrust : public QObject {
    Q_OBJECT
private slots:
    // Names that differ only in case are two files, and Case and case two folders, in all six routines.
    // Only where needed, the target's FAQ.html stands in the same second as both source files, so a
    // probe that let FAQ.html answer for faq.html would leave faq.html out.
    void caseTwinsStayApart_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<QStringList>("expected");
        const QStringList ownFiles{"FAQ.html", "faq.html"};
        const QStringList tree{"FAQ.html", "faq.html", "Case/a.txt", "case/a.txt"};
        addRoutineRows([&](QTestData& row, int command) { row << (command == 2 ? tree : ownFiles); });
    }
    void caseTwinsStayApart() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        QFETCH(QStringList, expected);
        WindowFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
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
        if (plakMode == 2) {
            createFile(target + QStringLiteral("/FAQ.html"), readFile(source + QStringLiteral("/FAQ.html")));
            setMtimeNs(target + QStringLiteral("/FAQ.html"), 1600000000, 100);
        }
        request(fixture, command, {QStringLiteral("FAQ.html"), QStringLiteral("faq.html")});

        QCOMPARE(statusAfterPaste(fixture, plakMode), copySucceeded);
        QCOMPARE(filesPicture(target), only(filesPicture(source), expected));
        QCOMPARE(foldersPicture(target), command == 2 ? foldersPicture(source) : QStringList());
    }

    // A listed file that is gone, or has become a FIFO, by the time its turn comes: the run ends with
    // the error, its case twin does not stand in for it, and the earlier target stays as it was. The
    // file changes once the file before it has been copied, after every routine has made its list.
    void listedFileChangedBeforeItsCopy_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<bool>("becomesFifo");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("pathLine");
        addRoutineRows(
            [](QTestData& row, int) {
                row << false << host::errors::FileNotFound << QStringLiteral("c:\\src\\Notes.txt");
            },
            ", vanished");
        addRoutineRows(
            [](QTestData& row, int) {
                row << true << host::errors::NotARegularFile << QStringLiteral("c:\\src\\Notes.txt");
            },
            ", became a FIFO");
    }
    void listedFileChangedBeforeItsCopy() {
        QFETCH(int, command);
        QFETCH(int, plakMode);
        QFETCH(bool, becomesFifo);
        QFETCH(int, error);
        QFETCH(QString, pathLine);
        WindowFixture fixture;
        const QString source = fixture.drives.native(QStringLiteral("c:\\src"));
        const QString target = fixture.drives.native(QStringLiteral("d:\\dst"));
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
        request(fixture, command,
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

        const QString status = statusAfterPaste(fixture, plakMode);

        QVERIFY(changed);
        if (breaker)
            QVERIFY2(!breaker->hadToBreakIn(), "the copy waited on the FIFO for a writer");
        QCOMPARE(lines(status), failureLines(error, pathLine));
        QCOMPARE(entriesOf(target), (QStringList{"Notes.txt", "a.txt"}));
        QCOMPARE(readFile(oldNotes), QByteArray("the old notes"));
        QCOMPARE(only(filesPicture(target), {"Notes.txt"}), only(picturedBefore, {"Notes.txt"}));
    }

    // A link where a folder of the copy must be is not written through: the run ends with the error
    // that names the link, and the folder it leads to stays untouched, whether a file or a new folder
    // was to go through it.
    void linkInTheTarget_data() {
        QTest::addColumn<int>("plakMode");
        QTest::addColumn<QString>("sourceFile");
        for (int plakMode : {1, 2}) {
            QTest::addRow("a file behind it, paste %d", plakMode) << plakMode << "sub/f.txt";
            QTest::addRow("a new folder behind it, paste %d", plakMode) << plakMode << "sub/deeper/g.txt";
        }
    }
    void linkInTheTarget() {
        QFETCH(int, plakMode);
        QFETCH(QString, sourceFile);
        WindowFixture fixture;
        const QString outside = fixture.drives.native(QStringLiteral("e:\\outside"));
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"top.txt", sourceFile});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        createFolder(outside);
        QVERIFY(QFile::link(outside, fixture.drives.native(QStringLiteral("d:\\dst\\sub"))));
        request(fixture, 2);

        const QString status = statusAfterPaste(fixture, plakMode);

        QCOMPARE(entriesOf(outside), QStringList());
        QCOMPARE(lines(status), failureLines(host::errors::LinkInTarget, QStringLiteral("d:\\dst\\sub")));
        QVERIFY(QFileInfo(fixture.drives.native(QStringLiteral("d:\\dst\\sub"))).isSymLink());
    }

    // The folder the copy just made is moved away and a link to a folder elsewhere put in its place
    // while the run goes on: no later file goes through the link or into the moved folder, and the run
    // ends with the error that names the link.
    void linkSwappedInDuringTheRun_data() {
        QTest::addColumn<int>("plakMode");
        QTest::newRow("replacing") << 1;
        QTest::newRow("only where needed") << 2;
    }
    void linkSwappedInDuringTheRun() {
        QFETCH(int, plakMode);
        WindowFixture fixture;
        const QString outside = fixture.drives.native(QStringLiteral("e:\\outside"));
        const QString made = fixture.drives.native(QStringLiteral("d:\\dst\\sub"));
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"sub/a.txt", "sub/b.txt", "sub/c.txt"});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        createFolder(outside);
        request(fixture, 2);
        bool swapped = false;
        fixture.fs.afterCopy = [&](const QString&, const QString& to) {
            if (swapped || to != QStringLiteral("d:\\dst\\sub\\a.txt"))
                return;
            swapped = true;
            QVERIFY(QDir().rename(made, fixture.drives.native(QStringLiteral("d:\\moved"))));
            QVERIFY(QFile::link(outside, made));
        };

        const QString status = statusAfterPaste(fixture, plakMode);

        QVERIFY(swapped);
        QCOMPARE(entriesOf(outside), QStringList());
        // Nor into the folder that was moved away: it no longer lies below the target.
        QCOMPARE(entriesOf(fixture.drives.native(QStringLiteral("d:\\moved"))), QStringList{"a.txt"});
        QVERIFY2(status != copySucceeded, "the run reported success");
        QCOMPARE(lines(status), failureLines(host::errors::LinkInTarget, QStringLiteral("d:\\dst\\sub")));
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
        WindowFixture fixture;
        const QString box = fixture.drives.native(QStringLiteral("c:\\src\\box"));
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"box/f.txt"});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        // The owner's write bit back, so that the temporary drives can be removed also when the test
        // does not run as root.
        const UndoAtTheEnd removable([box] { ::chmod(QFile::encodeName(box).constData(), 0755); });
        QVERIFY(::chmod(QFile::encodeName(box).constData(), sourceMode) == 0);
        request(fixture, 2);

        PasteDriver driver(fixture);
        {
            const mode_t previous = ::umask(umask);
            const UndoAtTheEnd restored([previous] { ::umask(previous); });
            driver.paste(1);
        }

        QCOMPARE(driver.closingStatus, copySucceeded);
        struct stat st {};
        QVERIFY(::stat(QFile::encodeName(fixture.drives.native(QStringLiteral("d:\\dst\\box"))).constData(),
                       &st) == 0);
        QCOMPARE(QString::number(st.st_mode & 07777, 8), QString::number(expectedMode, 8));
        QCOMPARE(readFile(fixture.drives.native(QStringLiteral("d:\\dst\\box\\f.txt"))),
                 readFile(box + "/f.txt"));
    }

    // A killed copy's temporary file goes at the next run into its folder: also a run that copies
    // nothing, made later by the same program.
    void leftoverGoesAtTheNextRun() {
        WindowFixture fixture;
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"a.txt", "sub/b.txt"});
        createFolder(fixture.drives.native(QStringLiteral("d:\\dst")));
        request(fixture, 2);
        QCOMPARE(statusAfterPaste(fixture, 2), copySucceeded);
        const QString killed =
            fixture.drives.native(QStringLiteral("d:\\dst\\sub\\.dravelin-0123456789abcdef.part"));
        createFile(killed, QByteArray(200000, 'k'));

        QCOMPARE(statusAfterPaste(fixture, 2), copySucceeded);
        QCOMPARE(fixture.form->FilesCopied, 0);
        QVERIFY(!QFileInfo::exists(killed));
    }

    // A folder of the source bind-mounted as the target is the source's own folder, however it is
    // reached: the tree copy is refused, and nothing in the source is written.
    void targetBoundIntoTheSourceIsRefused() {
        if (::geteuid() != 0)
            QSKIP("a bind mount needs root");
        WindowFixture fixture;
        const QString inner = fixture.drives.native(QStringLiteral("c:\\src\\inner"));
        makeFiles(fixture.drives.native(QStringLiteral("c:\\src")), {"x.txt", "inner/x.txt"});
        const QStringList before = filesPicture(fixture.drives.native(QStringLiteral("c:\\src")));
        const QString bound = fixture.drives.native(QStringLiteral("d:\\tgt"));
        createFolder(bound);
        if (::mount(QFile::encodeName(inner).constData(), QFile::encodeName(bound).constData(), nullptr,
                    MS_BIND, nullptr) != 0)
            QSKIP("this machine does not allow a bind mount");
        const UndoAtTheEnd unmount([&] { ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH); });
        requestCopy(fixture, QStringLiteral("c:\\src"), 2, QStringLiteral("d:\\tgt"));

        PasteDriver(fixture).paste(1);

        QCOMPARE(fixture.toolkit.messages.size(), 1);
        QCOMPARE(
            fixture.toolkit.messages[0].prompt,
            QStringLiteral("Kopie opdracht geweigerd!\n\rDoel directorie bevindt zich in bron directorie."));
        QCOMPARE(filesPicture(fixture.drives.native(QStringLiteral("c:\\src"))), before);
    }
};

QTEST_MAIN(TestCopyTrust)
#include "tst_copyTrust.moc"
