#include "engine/ErrorCapture.h"
#include "engine/checks/TargetPaths.h"
#include "engine/paste/PasteRun.h"
#include "engine/pool/AheadBudget.h"
#include "engine/pool/CopiesAhead.h"
#include "engine/pool/ListingsAhead.h"

#include <chrono>
#include <deque>
#include <exception>
#include <optional>
#include <thread>
#include <utility>

namespace engine {

namespace {

constexpr double folderWaitSeconds = 5;
constexpr double secondsPerDay = 86400;

// How many folders may be open ahead of the walk, for each thread of the pool: a thread takes one at a
// time, and folders without files cost no more than their making.
constexpr qsizetype foldersAheadPerThread = 4;

} // namespace

// The folders after the current one, opened ahead of the walk in its order: each made in the target
// and listed, and, unless it is marked, its files' copies begun while the folders before it are named.
// Nothing of a folder opened ahead is shown or raised before its turn: a listing that failed is raised
// at its turn, and a folder that cannot be readied ahead is readied at its turn, as the walk goes, which
// meets what failed then. A folder the walk does not reach (Stop, an error) is removed again at the end
// where this run made it and it is still empty; a folder of the user's is never touched.
class PasteRun::FoldersAhead {
public:
    struct Opened {
        int index = 0;
        QString target;
        QStringList names;
        std::exception_ptr listingFailed;
        bool madeHere = false;
        std::unique_ptr<CopiesAhead> copies; // none where marked when opened, or where nothing is begun
    };

    FoldersAhead(PasteRun& run, ListingsAhead& listings, const QStringList& sources, QStringList targets,
                 PasteRule rule)
        : run_(run)
        , listings_(listings)
        , sources_(sources)
        , targets_(std::move(targets))
        , rule_(rule)
        , budget_(run.pool_ != nullptr ? CopiesAhead::treeBudgetFor(*run.pool_) : 0)
        , maxOpen_(run.pool_ != nullptr ? foldersAheadPerThread * run.pool_->threads() : 0) {}

    ~FoldersAhead() {
        // Children first: a folder made here below another one made here leaves its parent empty.
        while (!opened_.empty()) {
            Opened& last = opened_.back();
            last.copies.reset();
            if (last.madeHere) {
                try {
                    run_.fileSystem_.removeEmptyFolder(last.target);
                } catch (...) {
                    // Left as it is: the run's own error, if any, is the one told.
                }
            }
            opened_.pop_back();
        }
        noteHeld();
    }
    FoldersAhead(const FoldersAhead&) = delete;
    FoldersAhead& operator=(const FoldersAhead&) = delete;

    AheadBudget& budget() { return budget_; }

    // What was opened ahead for the folder whose turn has come, or nothing: it is readied as the walk
    // goes.
    std::optional<Opened> take(int index) {
        if (!opened_.empty() && opened_.front().index == index) {
            std::optional<Opened> opened(std::move(opened_.front()));
            opened_.pop_front();
            noteHeld();
            return opened;
        }
        if (next_ == index)
            ++next_;
        return std::nullopt;
    }

    // Between files: begins further copies of the folders open, and opens further folders, once the
    // budget has room for a burst of them. Never once Stop is pressed: nothing after the file in flight
    // is begun. The room on the target is taken in the walk's order: a folder begins copies only once
    // the folders before it, the current one (currentAllBegun) first, have begun all theirs.
    void topUp(bool currentAllBegun) {
        if (run_.pool_ == nullptr || !budget_.hasRoomForBurst() || run_.progress_.stopPending())
            return;
        bool inTurn = currentAllBegun;
        for (Opened& opened : opened_)
            if (opened.copies) {
                if (inTurn)
                    opened.copies->beginAhead();
                inTurn = inTurn && opened.copies->allBegun();
            }
        while (!stopped_ && next_ < sources_.size() && static_cast<qsizetype>(opened_.size()) < maxOpen_ &&
               budget_.hasRoom()) {
            const bool opened = open(next_, inTurn);
            noteHeld();
            if (!opened) {
                stopped_ = true;
                break;
            }
            if (const std::unique_ptr<CopiesAhead>& copies = opened_.back().copies)
                inTurn = inTurn && copies->allBegun();
            ++next_;
        }
    }

private:
    // While folders are open ahead, the run is at no point where the program may end: a folder made
    // ahead is removed again only by the run.
    void noteHeld() {
        const bool open = !opened_.empty();
        if (open != held_) {
            held_ = open;
            run_.progress_.copiesAheadHeld(open);
        }
    }

    // Opens the folder, and begins its copies where inTurn: false where its target could not be made or
    // found, which its turn meets again.
    bool open(int index, bool inTurn) {
        Opened opened;
        opened.index = index;
        opened.target = targets_[index];
        try {
            opened.madeHere = run_.makeSureFolderExists(opened.target, sources_[index]);
        } catch (...) {
            return false;
        }
        try {
            opened.names = listings_.fileNames(index);
        } catch (...) {
            opened.listingFailed = std::current_exception();
        }
        if (!opened.listingFailed && !opened.names.isEmpty() && !run_.progress_.folderExcluded(index)) {
            try {
                opened.copies = run_.beginCopies(withBackslash(sources_[index]), withBackslash(opened.target),
                                                 opened.names, rule_, &budget_, index);
                // A drive that takes only so many requests at once is given them one folder at a
                // time, at its turn; the folders after it are opened as the walk goes.
                if (opened.copies->boundByDrive()) {
                    opened.copies.reset();
                    opened_.push_back(std::move(opened));
                    return false;
                }
                if (inTurn)
                    opened.copies->beginAhead();
            } catch (...) {
                // Readied again at its turn, which raises what the target refuses in its place.
                opened.copies.reset();
                opened_.push_back(std::move(opened));
                return false;
            }
        }
        opened_.push_back(std::move(opened));
        return true;
    }

    PasteRun& run_;
    ListingsAhead& listings_;
    const QStringList& sources_;
    const QStringList targets_;
    const PasteRule rule_;
    AheadBudget budget_;
    const qsizetype maxOpen_;
    std::deque<Opened> opened_;
    int next_ = 0;         // the next folder to open
    bool stopped_ = false; // a folder could not be opened: the rest are readied as the walk goes
    bool held_ = false;    // copiesAheadHeld told while folders are open
};

bool PasteRun::folderShows(const QString& folder) {
    return !fileSystem_.probe(folder, host::ProbeMask::FoldersToo).isEmpty();
}

// A new folder may take a moment to show on some drives: look for it for up to five seconds. Nothing is
// handed to the window meanwhile, so nothing else can act on the half-made target. Gives whether it
// showed.
bool PasteRun::waitUntilFolderShows(const QString& folder) {
    // Nearly every folder shows at once: the clock is read only when one does not.
    if (folderShows(folder))
        return true;
    double start = clock_.secondsSinceMidnight();
    for (;;) {
        if (start > clock_.secondsSinceMidnight()) // midnight has passed since the wait began
            start -= secondsPerDay;
        if (clock_.secondsSinceMidnight() > start + folderWaitSeconds)
            return false;
        // Looked for again in short steps, without keeping a core busy meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (folderShows(folder))
            return true;
    }
}

// A new folder takes the permission bits of the source folder it copies: a private folder stays private.
bool PasteRun::makeSureFolderExists(const QString& folder, const QString& sourceFolder) {
    if (folderShows(folder))
        return false;
    // A drive root is never created.
    if (folder.size() <= 2 || folder.endsWith(QStringLiteral(":\\")))
        return false;
    fileSystem_.createFolder(folder, sourceFolder);
    // Copying on into a folder that is not there would only fail file by file.
    if (!waitUntilFolderShows(folder) && !folderShows(folder))
        throw host::HostError(host::errors::PathNotFound, folder);
    return true;
}

// Walks the folders of the tree: makes every one in the target and, unless it is marked, copies its
// own files. Each folder pair goes to the folder routine as values; the folder routine takes its own
// errors, and the walk ends on one. With a pool, the next folders are opened ahead while the current
// one's copies are named.
void PasteRun::copyTree(const CopyRequest& request, CopyResult& result) {
    const QString& startFolder = request.source;
    const QString& targetRoot = request.target;
    const QStringList& folders = request.folders;
    captureError(result, [&] {
        const int n = static_cast<int>(folders.size());
        progress_.showFolderProgress(0, n);
        progress_.showFolders(startFolder, targetRoot);
        const QString targetRootWithBackslash = withBackslash(targetRoot);
        const auto targetOf = [&](int i) {
            return mappedTargetPath(targetRootWithBackslash, QStringView(folders[i]).mid(startFolder.size()));
        };
        const auto sourceOf = [&](int i) { return i == 0 ? startFolder : folders[i]; };
        QStringList sources;
        QStringList targets;
        sources.reserve(n);
        targets.reserve(n);
        for (int i = 0; i < n; ++i) {
            sources.append(sourceOf(i));
            targets.append(i == 0 ? targetRoot : targetOf(i));
        }
        // The next folders are listed while this one's files are copied.
        ListingsAhead listings(fileSystem_, pool_, sources, [this] { progress_.betweenFiles(); });
        FoldersAhead ahead(*this, listings, sources, targets, request.rule);
        const auto topUp = [&ahead](const CopiesAhead& current) { ahead.topUp(current.allBegun()); };
        for (int i = 0; i < n; ++i) {
            const QString& source = sources[i];
            const QString& target = targets[i];
            std::optional<FoldersAhead::Opened> opened = ahead.take(i);
            // Made before the mark is read: a marked folder still exists in the target, empty. One
            // opened ahead is looked for again: made anew meanwhile, its copies begun ahead lead nowhere.
            if (makeSureFolderExists(target, source) && opened)
                opened->copies.reset();
            // Read now, so marks set while the walk runs count for the folders still to come; a folder
            // marked after it was opened ahead drops its copies unnamed.
            if (!progress_.folderExcluded(i))
                captureError(result, [&] {
                    if (opened && opened->listingFailed)
                        std::rethrow_exception(opened->listingFailed);
                    copyBegunFolder(source, target, opened ? opened->names : listings.fileNames(i),
                                    request.rule, opened ? std::move(opened->copies) : nullptr,
                                    &ahead.budget(), i, topUp);
                });
            opened.reset();
            progress_.showFolderProgress(i + 1, n);
            if (result.errorNumber != 0)
                break;
            progress_.betweenFiles();
            if (progress_.stopRequested())
                break;
            ahead.topUp(true);
        }
    });
}

} // namespace engine
