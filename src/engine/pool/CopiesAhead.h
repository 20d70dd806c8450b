#pragma once

#include "engine/CopyProgress.h"
#include "engine/pool/AheadBudget.h"
#include "engine/pool/CopyPool.h"
#include "engine/pool/LooksAhead.h"
#include "engine/pool/RoomAhead.h"
#include "engine/pool/TaskOutcome.h"
#include "engine/pool/TaskSlot.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

// The copies of one folder's files, made by the pool ahead of their turn and handed out strictly in
// the order of the list. A copy takes its name only when it is handed out, so the first error in list
// order is the one met, and whatever ends the folder early (an error, Stop) leaves no later file
// named: the copies made ahead are dropped unnamed. They are dropped as soon as they can no longer be
// named: at Stop (or Exit) those after the file in flight, at an error those after the failed file,
// each at its next slice. At most eight times as many copies as the pool has threads are ahead at any
// time, and no more than the target has room for beside the files before them (RoomAhead): a file that
// would not fit waits, and every file after it, until those before it have their names, and is made at
// its turn. The looks at the files (their lengths, and only where needed whether they are copied) are
// made ahead in runs of files, by the pool and the calling thread (LooksAhead), and a copy is handed to
// the pool once its look found it needed and its room was found. The calling thread makes a copy itself
// when its turn comes before a thread of the pool took it up. Without a pool each copy is made as it is
// asked for, on the calling thread.
// Where the drives take only so many requests at once (atOnce), no more copies are under way at any
// time, the calling thread's own call counted: atOnce - 1 ahead, each with its look, and with one none
// ahead at all; the calling thread looks at each file's length itself there. A pool limited to one copy
// in flight would still meet the calling thread's naming of the copy before, two requests at once.
// In a tree, the folders after the current one begin their copies while its copies are named
// (beginAhead), within a budget the folders share, and within the room they share: the room is taken in
// the walk's order, so a folder ahead begins copies only once the folders before it have begun all theirs.
// A folder opened ahead hands each run of its copies to one thread, so that the threads write into
// folders of their own, where the current folder's are spread over all threads.
class CopiesAhead {
public:
    // names: the files to copy, in list order; only where needed, a file whose target is current is
    // not copied. progress is told of the bytes of the file in flight moving, and asked whether Stop
    // is pending; its insideFile runs between the slices of a large file copied without a pool.
    // atOnce: how many requests the drives take at once, 0 where they set no bound. budget: shared
    // with the other folders of a tree, none for a folder on its own; folderIndex: the folder's place
    // in the tree's walk, which orders the room its copies take among the folders'.
    CopiesAhead(std::shared_ptr<host::FolderCopies> copies, CopyPool* pool, QStringList names,
                bool onlyWhereNeeded, int timeTick, int atOnce, CopyProgress& progress,
                AheadBudget* budget = nullptr, int folderIndex = 0);
    // Drops the copies ahead without waiting for any: those not begun are not made, those made are
    // dropped here, and a thread still making one (a drive slow to answer) drops it itself when it
    // comes back, holding the folder's copies until then.
    ~CopiesAhead();
    CopiesAhead(const CopiesAhead&) = delete;
    CopiesAhead& operator=(const CopiesAhead&) = delete;

    // The next file's copy, ready to take its name; nullptr where it needs none. Raises what failed.
    std::unique_ptr<host::PreparedCopy> next();
    // Begins copies before the folder's turn has come, as far as the budget and the room allow; on the
    // thread that calls next, before its first call, and only once every folder before it in the walk
    // has begun all its copies.
    void beginAhead();
    // A copy next handed out, now named: let go on a thread of the pool, with others, rather than here.
    // Its memory came from the heap of the thread that made it, and freeing it here took that heap's
    // lock against the thread making the next copies: on folders of 100 files that was the naming
    // thread's most frequent wait.
    void release(std::unique_ptr<host::PreparedCopy> named);
    // Whether every file of the folder has been begun (or found not needed): the folders after it may
    // take their room.
    bool allBegun() const { return begun_ == names_.size(); }
    // Whether the drives take only so many requests at once: the copies under way are all this folder's.
    bool boundByDrive() const { return atOnce_ > 0; }

    // How many copies the folders of a tree copy made with the pool may have ahead, all together.
    static qsizetype treeBudgetFor(const CopyPool& pool);

private:
    using Made = std::unique_ptr<host::PreparedCopy>;
    struct Shared;
    struct Slot;
    struct Released;
    // Makes the slot's copy, on whichever thread claimed it; touches only the slot and what it shares.
    static void run(Slot& slot);
    // Makes the slot's copy here unless a thread of the pool took it up, waits until it is done and
    // takes what it made.
    static TaskOutcome<Made> takeWhenDone(Slot& slot);
    // Whether the window and the budget let one more file be begun ahead of its turn; the room is
    // asked for after it, in fillAhead.
    bool mayBeginAhead() const;
    // Begins the copies of the files after those begun, as far as the window, the budget and the room
    // allow; the first of them as first says (at its turn where no file is in flight).
    void fillAhead(RoomAhead::Begin first);
    // The look at the first file not begun yet, made once however often it is asked for; before the
    // folder's turn nullptr while a thread of the pool is still making it.
    const LooksAhead::Answer* lookAtNext();
    // Hands the slots begun together to the pool in runs, each run to one thread.
    void submitInRuns(std::vector<std::shared_ptr<Slot>> begun);
    // At the folder's turn: the copies begun ahead that no thread took up yet go to every thread.
    void spreadWhatIsLeft();
    // The key of file index in the room, after every file of the folders before it in the walk.
    qint64 roomKey(qsizetype index) const { return roomKeyBase_ + index; }

    const std::shared_ptr<Shared> shared_;
    CopyPool* const pool_;
    const QStringList names_;
    const bool onlyWhereNeeded_;
    const int timeTick_;
    const int atOnce_;
    CopyProgress& progress_;
    const qsizetype window_;
    AheadBudget* const budget_;
    bool turnCame_ = false; // next was called: the folder is the one being named
    qsizetype handedOut_ = 0;
    qsizetype begun_ = 0;
    std::deque<std::shared_ptr<Slot>> ahead_;
    std::optional<LooksAhead> looks_; // with a pool, on drives without a bound
    std::optional<LooksAhead::Answer> nextLook_;
    RoomAhead ownRoom_;     // a folder on its own
    RoomAhead* const room_; // its own, or the tree's
    const qint64 roomKeyBase_;
    std::vector<Made> named_; // released, not yet handed to the pool; goes before shared_
};

} // namespace engine
