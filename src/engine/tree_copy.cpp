#include "engine/ErrorCapture.h"
#include "engine/ListingsAhead.h"
#include "engine/PasteRun.h"
#include "engine/TargetPaths.h"

#include <chrono>
#include <thread>

namespace engine {

namespace {

constexpr double folderWaitSeconds = 5;
constexpr double secondsPerDay = 86400;

} // namespace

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
void PasteRun::makeSureFolderExists(const QString& folder, const QString& sourceFolder) {
    if (folderShows(folder))
        return;
    // A drive root is never created.
    if (folder.size() <= 2 || folder.endsWith(QStringLiteral(":\\")))
        return;
    fileSystem_.createFolder(folder, sourceFolder);
    // Copying on into a folder that is not there would only fail file by file.
    if (!waitUntilFolderShows(folder) && !folderShows(folder))
        throw host::HostError(host::errors::PathNotFound, folder);
}

// Walks the folders of the tree: makes every one in the target and, unless it is marked, copies its
// own files. Each folder pair goes to the folder routine as values; the folder routine takes its own
// errors, and the walk ends on one.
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
        sources.reserve(n);
        for (int i = 0; i < n; ++i)
            sources.append(sourceOf(i));
        // The next folders are listed while this one's files are copied.
        ListingsAhead listings(fileSystem_, pool_, sources, [this] { progress_.betweenFiles(); });
        for (int i = 0; i < n; ++i) {
            const QString& source = sources[i];
            const QString target = i == 0 ? targetRoot : targetOf(i);
            // Made before the mark is read: a marked folder still exists in the target, empty.
            makeSureFolderExists(target, source);
            // Read now, so marks set while the walk runs count for the folders still to come.
            if (!progress_.folderExcluded(i))
                captureError(result,
                             [&] { copyListedFolder(source, target, listings.fileNames(i), request.rule); });
            progress_.showFolderProgress(i + 1, n);
            if (result.errorNumber != 0)
                break;
            progress_.betweenFiles();
            if (progress_.stopRequested())
                break;
        }
    });
}

} // namespace engine
