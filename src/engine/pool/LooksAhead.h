#pragma once

#include "engine/pool/CopyPool.h"
#include "engine/pool/TaskOutcome.h"
#include "engine/pool/TaskSlot.h"
#include "host/FileSystem.h"
#include "host/HostError.h"

#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace engine {

// What a look at one file of a folder found before its copy is begun.
struct FileLook {
    bool needed = true;           // only where needed: the target lacks it, or its time differs
    std::optional<qint64> length; // of the source, where it is copied and could be read
};

// The looks at a folder's files (their lengths, and only where needed whether they are copied at all),
// made by the pool in runs of neighbouring files a little ahead of the copies, and by the calling thread
// where it comes to a run no thread took up. A run is taken up whole: one thread looks at all its files,
// so the threads wait for each other only where a run ends, where a look handed over one by one would
// cost more than the look.
class LooksAhead {
public:
    // What the look at one file found, or what ended the look (a host error, a lack of memory, any other
    // fault), raised where that file's turn comes.
    using Answer = TaskOutcome<FileLook>;

    LooksAhead(host::FolderCopies& copies, CopyPool& pool, const QStringList& names, bool onlyWhereNeeded,
               int timeTick);
    // Runs not begun are not looked at; runs under way are waited for.
    ~LooksAhead();
    LooksAhead(const LooksAhead&) = delete;
    LooksAhead& operator=(const LooksAhead&) = delete;

    // The answer for file index; asked in rising order.
    Answer answer(qsizetype index);
    // The answer for file index, looked at here where no thread of the pool took it up; nothing where a
    // thread of the pool is still at it, which is not waited for. Asked in rising order, as answer is,
    // with which it may be mixed.
    std::optional<Answer> answerIfFound(qsizetype index);

private:
    struct Run;
    void lookAt(Run& run) const;
    // Hands the runs up to ahead after runIndex to the pool, where fewer than half of them are.
    void handOutUpTo(qsizetype runIndex, qsizetype ahead);
    // The run of file index, the runs after it handed to the pool, the one before it let go.
    Run& runFor(qsizetype index);
    static Answer answerIn(const Run& run, qsizetype index);

    host::FolderCopies& copies_;
    CopyPool& pool_;
    const QStringList& names_;
    const bool onlyWhereNeeded_;
    const int timeTick_;
    std::vector<std::shared_ptr<Run>> runs_;
    qsizetype handedOut_ = 0; // runs given to the pool so far
};

} // namespace engine
