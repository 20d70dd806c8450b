#pragma once

#include "engine/CopyPool.h"
#include "engine/LooksAhead.h"
#include "engine/TaskOutcome.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace engine {

// The copies of one folder's files, made by the pool ahead of their turn and handed out strictly in
// the order of the list. A copy takes its name only when it is handed out, so the first error in list
// order is the one met, and whatever ends the folder early (an error, Stop) leaves no later file
// named: the copies made ahead are dropped unnamed. At most eight times as many copies as the pool has
// threads are ahead at any time. The looks of "only where needed" are made ahead in runs of files, by
// the pool and the calling thread (LooksAhead), and a copy is handed to the pool once its look found it
// needed. The calling thread makes a copy itself when its turn comes before a thread of the pool took it up.
// Without a pool each copy is made as it is asked for, on the calling thread.
// Where the drives take only so many requests at once (atOnce), no more copies are under way at any
// time, the calling thread's own call counted: atOnce - 1 ahead, each with its look, and with one none
// ahead at all. A pool limited to one copy in flight would still meet the calling thread's naming of
// the copy before, two requests at once.
class CopiesAhead {
public:
    // names: the files to copy, in list order; only where needed, a file whose target is current is
    // not copied. insideFile runs between the slices of a large file copied on the calling thread.
    // atOnce: how many requests the drives take at once, 0 where they set no bound.
    CopiesAhead(host::FolderCopies& copies, CopyPool* pool, QStringList names, bool onlyWhereNeeded,
                int timeTick, int atOnce, std::function<void()> insideFile);
    // Drops the copies ahead: those not begun are not made, those under way stop at their next slice,
    // and every one made is dropped before this returns.
    ~CopiesAhead();
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;

    // The next file's copy, ready to take its name; nullptr where it needs none. Raises what failed.
    std::unique_ptr<host::PreparedCopy> next();

private:
    using Made = std::unique_ptr<host::PreparedCopy>;
    struct Slot;
    Made make(const QString& name, const std::function<void()>& betweenSlices);
    // Makes the slot's copy, on whichever thread claimed it.
    void run(Slot& slot);
    // Whether the calling thread is the first to take the slot up.
    bool claim(Slot& slot);
    // Makes the slot's copy here unless a thread of the pool took it up, waits until it is done and
    // takes what it made.
    TaskOutcome<Made> takeWhenDone(Slot& slot);
    void fillAhead();

    host::FolderCopies& copies_;
    CopyPool* const pool_;
    const QStringList names_;
    const bool onlyWhereNeeded_;
    const int timeTick_;
    const std::function<void()> insideFile_;
    const qsizetype window_;
    qsizetype handedOut_ = 0;
    qsizetype begun_ = 0;
    std::deque<std::shared_ptr<Slot>> ahead_;
    std::atomic<bool> dropping_{false};
    std::optional<LooksAhead> looks_; // only where needed, with a pool, on drives without a bound
};

} // namespace engine
