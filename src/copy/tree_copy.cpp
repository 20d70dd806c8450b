#include "copy/CopyFrame.h"

#include "controls/ListBox.h"
#include "host/TargetNames.h"
#include "main/frmDravelin.h"

#include <QProgressBar>

#include <chrono>
#include <thread>

namespace {

constexpr double folderWaitSeconds = 5;
constexpr double secondsPerDay = 86400;

// The target folder of a folder below the start folder: the target root followed by the whole tail
// of the source path. The tail is never cut short: a cut would send a deep folder's files into a
// wrong folder. The first doubled backslash, where root and tail meet, is reduced to one.
QString mappedTargetPath(const QString& targetRoot, QStringView tail) {
    QString path = targetRoot;
    path.append(tail);
    const qsizetype pair = path.indexOf(QStringLiteral("\\\\"));
    // Only a target root that itself begins with two backslashes gives a pair in front, and no
    // folder list produces such a root: refuse it rather than create folders somewhere else.
    if (pair == 0)
        throw host::HostError(host::errors::PathNotFound, path);
    if (pair > 0)
        path.remove(pair, 1);
    return path;
}

bool folderShows(host::FileSystem& fileSystem, const QString& folder) {
    return !fileSystem.probe(folder, host::ProbeMask::FoldersToo).isEmpty();
}

// A new folder may take a moment to show on some drives: look for it for up to five seconds. No
// event is pumped meanwhile, so nothing else can act on the half-made target.
// Gives whether it showed.
bool waitUntilFolderShows(host::FileSystem& fileSystem, host::Clock& clock, const QString& folder) {
    double start = clock.secondsSinceMidnight();
    for (;;) {
        if (folderShows(fileSystem, folder))
            return true;
        if (start > clock.secondsSinceMidnight()) // midnight has passed since the wait began
            start -= secondsPerDay;
        if (clock.secondsSinceMidnight() > start + folderWaitSeconds)
            return false;
        // Looked for again in short steps, without keeping a core busy meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// A new folder takes the permission bits of the source folder it copies: a private folder stays private.
void makeSureFolderExists(host::FileSystem& fileSystem, host::Clock& clock, const QString& folder,
                          const QString& sourceFolder) {
    if (folderShows(fileSystem, folder))
        return;
    // A drive root is never created.
    if (folder.size() <= 2 || folder.endsWith(QStringLiteral(":\\")))
        return;
    fileSystem.createFolder(folder, sourceFolder);
    // Copying on into a folder that is not there would only fail file by file.
    if (!waitUntilFolderShows(fileSystem, clock, folder) && !folderShows(fileSystem, folder))
        throw host::HostError(host::errors::PathNotFound, folder);
}

// The folders of the tree as the target will name them: what the target cannot hold ends the copy
// before a folder below the root is made.
void refuseFolderNamesTheTargetCannotHold(host::FileSystem& fileSystem, const controls::ListBox& folders,
                                          const QString& startFolder, const QString& targetRoot,
                                          const QString& targetRootWithBackslash) {
    const host::TargetFolderTraits target = fileSystem.prepareTargetFolder(targetRoot, startFolder);
    if (!target.windowsNames && !target.foldsNames)
        return;
    QStringList targets;
    targets.reserve(folders.count());
    for (int i = 1; i < folders.count(); ++i) {
        const QString folder = folders.text(i);
        const QString mapped =
            mappedTargetPath(targetRootWithBackslash, QStringView(folder).mid(startFolder.size()));
        if (target.windowsNames &&
            !host::windowsCanHold(QStringView(mapped).mid(mapped.lastIndexOf(u'\\') + 1)))
            throw host::HostError(host::errors::NameNotAllowed, mapped);
        targets.append(mapped);
    }
    if (target.foldsNames)
        copying::refuseFoldedTwins(targets);
}

} // namespace

void frmDravelin::CopyMapsAndSubMapsSub() {
    copyTree(PasteRule::ReplaceAll);
}

void frmDravelin::CopyMapAndSubmapsIndienNodigSub() {
    copyTree(PasteRule::OnlyWhereNeeded);
}

// Walks the exclusion list: makes every listed folder in the target and, unless it is marked, copies
// its own files. The folder pair goes to the folder routine through BronDirectorie and
// DoelDirectorie; both get their values back on every way out.
void frmDravelin::copyTree(PasteRule rule) {
    const QString startFolder = BronDirectorie;
    const QString targetRoot = DoelDirectorie;
    copying::captureErrorNumber(ErrorCode, ErrorPath, [&] {
        pgbPlakDirs->setValue(0);
        ShowCopyInfoSub(BronDirectorie, DoelDirectorie);
        const QString targetRootWithBackslash = copying::withBackslash(*this, targetRoot);
        const int n = lstFindAllMaps->count();
        for (int i = 0; i < n; ++i) {
            if (i == 0) {
                BronDirectorie = startFolder;
                DoelDirectorie = targetRoot;
            } else {
                BronDirectorie = lstFindAllMaps->text(i);
                DoelDirectorie = mappedTargetPath(targetRootWithBackslash,
                                                  QStringView(BronDirectorie).mid(startFolder.size()));
            }
            // Made before the mark is read: a marked folder still exists in the target, empty.
            makeSureFolderExists(fileSystem_, clock_, DoelDirectorie, BronDirectorie);
            if (i == 0)
                refuseFolderNamesTheTargetCannotHold(fileSystem_, *lstFindAllMaps, startFolder, targetRoot,
                                                     targetRootWithBackslash);
            // Read now, so marks set while the walk runs count for the folders still to come.
            if (!lstFindAllMaps->isSelected(i))
                copyFolderFiles(rule);
            pgbPlakDirs->setValue(static_cast<int>(qint64(pgbPlakDirs->maximum()) * (i + 1) / n));
            if (ErrorCode != 0)
                break;
            toolkit_.pumpEvents();
            if (StopPressed)
                break;
        }
    });
    BronDirectorie = startFolder;
    DoelDirectorie = targetRoot;
}
