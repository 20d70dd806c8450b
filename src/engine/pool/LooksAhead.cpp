#include "engine/pool/LooksAhead.h"

#include <algorithm>

namespace engine {

namespace {

// Files per run: enough that a thread seldom waits for another, few enough that the first copies are
// not held up by the looks.
constexpr qsizetype filesPerRun = 16;
// How many runs may be ahead of the one asked for, for each thread of the pool.
constexpr qsizetype runsAheadPerThread = 2;

} // namespace

struct LooksAhead::Run : TaskSlot {
    qsizetype first = 0;
    qsizetype count = 0;
    std::vector<Answer> answers;
    bool outOfMemory = false; // no room even for the answers
};

LooksAhead::LooksAhead(host::FolderCopies& copies, CopyPool& pool, const QStringList& names,
                       bool onlyWhereNeeded, int timeTick)
    : copies_(copies)
    , pool_(pool)
    , names_(names)
    , onlyWhereNeeded_(onlyWhereNeeded)
    , timeTick_(timeTick)
    , runs_(static_cast<size_t>((names.size() + filesPerRun - 1) / filesPerRun)) {
    // Begun at once, for a folder opened ahead too: a look takes no room on the target, and the folder's
    // copies wait for their looks, at its turn or before.
    if (!runs_.empty())
        handOutUpTo(0, runsAheadPerThread * pool_.threads());
}

LooksAhead::~LooksAhead() {
    for (const std::shared_ptr<Run>& run : runs_)
        if (run)
            run->letGo();
}

// Touches only the run and the folder's copies, which outlive every task of the pool.
// Whatever a look raises is kept for its file's turn: nothing leaves a task of the pool, and the run is
// marked done however it ended, so no one waits for it for ever.
void LooksAhead::lookAt(Run& run) const {
    try {
        run.answers.resize(static_cast<size_t>(run.count));
    } catch (const std::bad_alloc&) {
        run.outOfMemory = true;
    }
    for (size_t i = 0; i < run.answers.size(); ++i)
        run.answers[i] = Answer::of([&] {
            const QString& name = names_[run.first + static_cast<qsizetype>(i)];
            FileLook look;
            look.needed = !onlyWhereNeeded_ || copies_.isNeeded(name, timeTick_);
            if (look.needed)
                look.length = copies_.sourceLength(name);
            return look;
        });
    run.finish();
}

void LooksAhead::handOutUpTo(qsizetype runIndex, qsizetype ahead) {
    // Handed out in bursts, once half of those ahead are used up: one hand-over wakes the pool for many.
    if (handedOut_ > runIndex + ahead / 2)
        return;
    const qsizetype last = std::min(runIndex + ahead, static_cast<qsizetype>(runs_.size()) - 1);
    std::vector<std::function<void()>> tasks;
    while (handedOut_ <= last) {
        auto run = std::make_shared<Run>();
        run->first = handedOut_ * filesPerRun;
        run->count = std::min(filesPerRun, names_.size() - run->first);
        runs_[static_cast<size_t>(handedOut_++)] = run;
        tasks.emplace_back([this, run] {
            if (run->claim())
                lookAt(*run);
        });
    }
    pool_.submit(std::move(tasks));
}

LooksAhead::Run& LooksAhead::runFor(qsizetype index) {
    const qsizetype runIndex = index / filesPerRun;
    // The run before is done with: its answers go, so a folder of many files holds only those ahead.
    if (runIndex > 0)
        runs_[static_cast<size_t>(runIndex - 1)].reset();
    handOutUpTo(runIndex, runsAheadPerThread * pool_.threads());
    return *runs_[static_cast<size_t>(runIndex)];
}

LooksAhead::Answer LooksAhead::answerIn(const Run& run, qsizetype index) {
    if (run.outOfMemory) {
        Answer none;
        none.outOfMemory = true;
        return none;
    }
    return run.answers[static_cast<size_t>(index - run.first)];
}

LooksAhead::Answer LooksAhead::answer(qsizetype index) {
    Run& run = runFor(index);
    // Its turn has come: rather than wait for a thread of the pool to take it up, it is looked at here.
    run.takeWhenDone([&] { lookAt(run); });
    return answerIn(run, index);
}

std::optional<LooksAhead::Answer> LooksAhead::answerIfFound(qsizetype index) {
    Run& run = runFor(index);
    // Looked at here where no thread of the pool took it up yet; one that did is not waited for.
    if (run.claim())
        lookAt(run);
    if (!run.isDone())
        return std::nullopt;
    return answerIn(run, index);
}

} // namespace engine
