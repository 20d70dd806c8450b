#pragma once

// The copy engine alone on temporary drives, as the engine tests use it: no window, no widgets.

#include "engine/CopyEngine.h"
#include "host/testing/ScriptedFileSystem.h"
#include "host/testing/SteppingClock.h"
#include "support/RecordingProgress.h"
#include "support/TempDrives.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTest>

#include <chrono>
#include <functional>
#include <utility>

namespace testing {

// The scripted file system that also notes "flush" among the progress calls where the flush at the end
// of a run begins, so a test sees what was shown before the copies were on the disk and what after.
class FlushNotingFileSystem : public host::ScriptedFileSystem {
public:
    using ScriptedFileSystem::ScriptedFileSystem;
    QStringList* notes = nullptr;

    void flushWrites(const std::function<void()>& whileWaiting) override;
};

// The engine on drives c:, d: and e: of temporary folders. Its file system wraps the drives' real one;
// a test that needs more of it puts in a double of its own, made from FlushNotingFileSystem.
template <typename FileSystemDouble = FlushNotingFileSystem> class BasicEngineFixture {
public:
    // One copy at a time, each made when its turn comes, as the cases expect who act between two files;
    // the copies made several at once have tests of their own.
    BasicEngineFixture() {
        fs.notes = &progress.calls;
        engine.setCopyThreads(1);
    }
    // A thread of the pool still inside a copy when its run ended holds the folder's copies, and with
    // them this file system, until it comes back: the fixture goes only after it has let go.
    ~BasicEngineFixture() { fs.waitUntilCopiesLetGo(std::chrono::seconds(10)); }
    BasicEngineFixture(const BasicEngineFixture&) = delete;
    BasicEngineFixture& operator=(const BasicEngineFixture&) = delete;

    TempDrives drives; // first: the file system wraps its real one
    FileSystemDouble fs{drives.real};
    host::SteppingClock clock;
    engine::CopyEngine engine{fs, clock};
    RecordingProgress progress;

    engine::CopyResult run(const engine::CopyRequest& request) { return engine.run(request, progress); }
    QString native(const QString& driveLetterPath) const { return drives.native(driveLetterPath); }
};

using EngineFixture = BasicEngineFixture<>;

// The source folder of many cases: four files, listed in this order.
inline const QStringList fourFiles{"1.txt", "2.txt", "3.txt", "4.txt"};
// The four files in c:\src, and an empty d:\dst.
void prepareFourFiles(EngineFixture& fixture);
// The names of the files the paste left in d:\dst.
QStringList copiedNames(EngineFixture& fixture);

// The calls before the flush at the end of the run.
QStringList shownBeforeTheFlush(const RecordingProgress& progress);

// A paste of the source folder's own files.
engine::CopyRequest folderFiles(const QString& source, const QString& target, engine::PasteRule rule);
// A paste of the files of the upper list, in the list's order, those named in checked being checked.
engine::CopyRequest checkedFiles(const QString& source, const QString& target, const QStringList& listed,
                                 const QStringList& checked, engine::PasteRule rule);
// A paste of the tree below source, with the folders as the engine's scan lists them.
engine::CopyRequest folderTree(engine::CopyEngine& engine, const QString& source, const QString& target,
                               engine::PasteRule rule);

// The request of one of the six pastes: the folder's files, the tree, or the checked files. For the
// checked files the upper list holds the source folder's visible files, as the window lists them.
engine::CopyRequest requestFor(engine::CopyEngine& engine, host::FileSystem& fileSystem,
                               engine::CopyCommand command, engine::PasteRule rule, const QString& source,
                               const QString& target, const QStringList& checked);

// How a run ended, as one text that a failed QCOMPARE prints whole: "3 copied", or
// "1 copied, error 53 at c:\src\b.txt".
QString outcome(const engine::CopyResult& result);
QString outcome(int filesCopied, int errorNumber = 0, const QString& errorPath = {});

// The two rules, each with the name a row of a table gives it.
inline const std::pair<engine::PasteRule, const char*> pasteRules[] = {
    {engine::PasteRule::ReplaceAll, "replacing"}, {engine::PasteRule::OnlyWhereNeeded, "only where needed"}};
// The column "rule" and one row for each rule.
void addRuleRows();

// One row for each of the six pastes, in the columns "command" and "rule" that the test has added:
// "folder", "tree" and "checked files", each "replacing" and "only where needed". more adds the values
// of the row's further columns; suffix ends the row's name.
void addPasteRows(const std::function<void(QTestData& row, engine::CopyCommand command)>& more = {},
                  const char* suffix = "");

} // namespace testing
