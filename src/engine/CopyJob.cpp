#include "engine/CopyJob.h"

#include "engine/ErrorCapture.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {

// The target drive's figures cost a call to its file system: on a share, a round trip to the server.
constexpr std::chrono::milliseconds figuresInterval{100};

} // namespace

// What the engine reports, kept for the window's next snapshot; what the window asked, read from flags.
// Lives on the job's thread.
class CopyJob::Progress : public CopyProgress {
public:
    explicit Progress(CopyJob& job)
        : job_(job) {}

    void showFolders(const QString& source, const QString& target) override {
        job_.publish([&](PanelSnapshot& shown) {
            shown.sourceFolder = source;
            shown.targetFolder = target;
            shown.foldersShown = true;
        });
        job_.readFiguresIfDue(target, false);
    }
    void showFilesCopied(qint32 count) override {
        job_.publish([count](PanelSnapshot& shown) { shown.filesCopied = count; });
    }
    void showFileProgress(int done, int total) override {
        job_.publish([=](PanelSnapshot& shown) { shown.files = BarState{done, total}; });
    }
    void showFolderProgress(int done, int total) override {
        job_.publish([=](PanelSnapshot& shown) { shown.folders = BarState{done, total}; });
    }
    // The file before has its name: an Exit waiting for it may end the program now, unless copies
    // made ahead are still held.
    void betweenFiles() override {
        if (copiesAheadHeld_ == 0 && job_.exit_.load(std::memory_order_acquire))
            job_.markAtRest();
    }
    // The window is never held up by a file; the bytes moving keep an Exit waiting for it.
    void insideFile() override { fileMoved(); }
    bool stopRequested() override { return stopPending(); }
    bool stopPending() const override {
        return job_.stop_.load(std::memory_order_acquire) || job_.exit_.load(std::memory_order_acquire);
    }
    void fileMoved() override {
        job_.lastMoved_.store(std::chrono::steady_clock::now().time_since_epoch().count(),
                              std::memory_order_release);
    }
    // Counted: the folders of a tree hold their copies ahead at once, each from its own start to end.
    void copiesAheadHeld(bool held) override {
        copiesAheadHeld_ += held ? 1 : -1;
        betweenFiles();
    }
    bool folderExcluded(int index) override {
        return index >= 0 && index < job_.markCount_ && job_.marks_[index].load(std::memory_order_acquire);
    }

private:
    CopyJob& job_;
    int copiesAheadHeld_ = 0;
};

CopyJob::CopyJob(CopyEngine& engine, host::FileSystem& fileSystem, std::function<void()> wakeWindow,
                 std::function<void()> onJobThread)
    : engine_(engine)
    , fileSystem_(fileSystem)
    , wakeWindow_(std::move(wakeWindow))
    , onJobThread_(std::move(onJobThread)) {}

CopyJob::~CopyJob() {
    if (thread_.joinable())
        thread_.join();
}

void CopyJob::start(std::function<void(Progress&)> work) {
    thread_ = std::thread([this, work = std::move(work)] {
        if (onJobThread_)
            onJobThread_();
        Progress progress(*this);
        try {
            work(progress);
        } catch (...) {
            // Carried back to the window's thread: an exception that leaves a thread ends the program.
            fault_ = std::current_exception();
        }
        finish();
    });
}

void CopyJob::startScan(const QString& source) {
    // A scan writes nothing: Exit need not wait for it.
    atRest_ = true;
    start([this, source](Progress&) { scannedFolders_ = engine_.scanTree(source); });
}

void CopyJob::startCopy(const CopyRequest& request, const QList<bool>& marks) {
    markCount_ = static_cast<int>(marks.size());
    marks_ = std::make_unique<std::atomic<bool>[]>(static_cast<std::size_t>(markCount_));
    for (int i = 0; i < markCount_; ++i)
        marks_[i].store(marks[i], std::memory_order_relaxed);
    start([this, request](Progress& progress) {
        result_ = engine_.run(request, progress);
        // The panel ends with the figures after the last file; a drive that cannot be measured then is
        // an error of the run, as it is during it.
        if (!figuresStaleFor_.isEmpty()) {
            CopyResult figures;
            captureError(figures, [&] { readFiguresIfDue(figuresStaleFor_, true); });
            if (result_.errorNumber == 0) {
                result_.errorNumber = figures.errorNumber;
                result_.errorPath = figures.errorPath;
            }
        }
    });
}

void CopyJob::startFileStep(const FileStep& step) {
    start([this, step](Progress& progress) {
        result_.filesCopied = step.filesCopiedBefore;
        engine_.copyFileStep(step.sourceFile, step.targetFile, step.sourceFolder, step.targetFolder,
                             result_.filesCopied, progress);
        if (!figuresStaleFor_.isEmpty())
            readFiguresIfDue(figuresStaleFor_, true);
    });
}

void CopyJob::startLook(const CopyRequest& request) {
    start([this, request](Progress& progress) {
        captureError(result_, [&] { result_.problems = engine_.lookThrough(request, progress); });
    });
}

void CopyJob::requestStop() {
    stop_.store(true, std::memory_order_release);
}

void CopyJob::setFolderExcluded(int index, bool excluded) {
    if (index >= 0 && index < markCount_)
        marks_[index].store(excluded, std::memory_order_release);
}

bool CopyJob::requestExit(std::chrono::milliseconds quietLimit) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point asked = Clock::now();
    exit_.store(true, std::memory_order_release);
    std::unique_lock lock(mutex_);
    for (;;) {
        const Clock::time_point moved{Clock::duration(lastMoved_.load(std::memory_order_acquire))};
        const Clock::time_point quietUntil = std::max(asked, moved) + quietLimit;
        if (atRestOrDone_.wait_until(lock, quietUntil, [this] { return atRest_ || finished_; }))
            return true;
        // Given up only when nothing of the file moved since the last look either.
        if (lastMoved_.load(std::memory_order_acquire) == moved.time_since_epoch().count())
            return false;
    }
}

bool CopyJob::takeSnapshot(PanelSnapshot& snapshot) {
    const std::lock_guard lock(mutex_);
    if (version_ == versionTaken_) {
        wakeOnChange_ = true;
        return false;
    }
    snapshot = shown_;
    versionTaken_ = version_;
    wakeOnChange_ = false;
    return true;
}

bool CopyJob::finished() const {
    const std::lock_guard lock(mutex_);
    return finished_;
}

CopyResult CopyJob::result() {
    if (fault_)
        std::rethrow_exception(fault_);
    return result_;
}

QStringList CopyJob::scannedFolders() {
    if (fault_)
        std::rethrow_exception(fault_);
    return scannedFolders_;
}

void CopyJob::publish(const std::function<void(PanelSnapshot&)>& change) {
    bool wake = false;
    {
        const std::lock_guard lock(mutex_);
        change(shown_);
        ++version_;
        wake = std::exchange(wakeOnChange_, false);
    }
    if (wake)
        wakeWindow_();
}

// At once the first time, so that a drive that cannot be measured ends the copy before its first file;
// then at most every figuresInterval, and once more at the end for what was left unread.
void CopyJob::readFiguresIfDue(const QString& targetFolder, bool force) {
    const auto now = std::chrono::steady_clock::now();
    if (!force && figuresRead_ && now - *figuresRead_ < figuresInterval) {
        figuresStaleFor_ = targetFolder;
        return;
    }
    figuresRead_ = now;
    // Measured before the stale folder is forgotten: it may be the folder asked for.
    const host::DriveSpace space = fileSystem_.driveSpace(targetFolder);
    figuresStaleFor_.clear();
    publish([&](PanelSnapshot& shown) { shown.figures = space; });
}

void CopyJob::markAtRest() {
    {
        const std::lock_guard lock(mutex_);
        if (atRest_)
            return;
        atRest_ = true;
    }
    atRestOrDone_.notify_all();
}

void CopyJob::finish() {
    {
        const std::lock_guard lock(mutex_);
        finished_ = true;
        atRest_ = true;
    }
    atRestOrDone_.notify_all();
    wakeWindow_();
}

} // namespace engine
