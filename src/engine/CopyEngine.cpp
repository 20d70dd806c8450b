#include "engine/CopyEngine.h"

#include "engine/ErrorCapture.h"
#include "engine/checks/TargetPaths.h"
#include "engine/checks/TargetSurvey.h"
#include "engine/paste/PasteRun.h"

#include <optional>

namespace engine {

namespace {

// While it lives, the copy writes below root without following a link.
class WritesConfined {
public:
    WritesConfined(host::FileSystem& fileSystem, const QString& root)
        : fileSystem_(fileSystem) {
        fileSystem_.confineWritesTo(root);
    }
    ~WritesConfined() { fileSystem_.confineWritesTo(QString()); }
    WritesConfined(const WritesConfined&) = delete;
    WritesConfined& operator=(const WritesConfined&) = delete;

private:
    host::FileSystem& fileSystem_;
};

// A paste the targets refuse ends as a copy ends at its first folder: the panel shows the folder pair,
// the count and the target drive's figures. Where the figures cannot be had, the refusal stays the
// error given.
void showRefusedPaste(const CopyRequest& request, CopyProgress& progress, qint32 filesCopied) {
    CopyResult figures;
    captureError(figures, [&] {
        progress.showFilesCopied(filesCopied);
        if (request.command == CopyCommand::FolderTree)
            progress.showFolders(request.source, request.target);
        else
            progress.showFolders(withBackslash(request.source), withBackslash(request.target));
    });
}

} // namespace

CopyEngine::CopyEngine(host::FileSystem& fileSystem, host::Clock& clock)
    : fileSystem_(fileSystem)
    , clock_(clock)
    , copyThreads_(CopyPool::defaultThreads()) {}

// The copy routine of the command.
void CopyEngine::copy(const CopyRequest& request, CopyProgress& progress, CopyResult& result) {
    // Made on the run's thread, whose lowered priority its threads take over.
    std::optional<CopyPool> pool;
    if (copyThreads_ > 1)
        pool.emplace(copyThreads_, threadStart_);
    // Where no thread could be made, the run's thread copies alone.
    const bool pooled = pool && pool->threads() > 0;
    PasteRun paste(fileSystem_, clock_, progress, result.filesCopied, pooled ? &*pool : nullptr);
    switch (request.command) {
    case CopyCommand::FolderFiles:
        captureError(result, [&] { paste.copyFolder(request.source, request.target, request.rule); });
        break;
    case CopyCommand::CheckedFiles:
        captureError(result, [&] {
            paste.copyCheckedFiles(request.source, request.target, request.files, request.rule);
        });
        break;
    case CopyCommand::FolderTree:
        paste.copyTree(request, result);
        break;
    }
}

CopyResult CopyEngine::run(const CopyRequest& request, CopyProgress& progress) {
    CopyResult result;
    result.filesCopied = request.filesCopiedBefore;
    const WritesConfined confined(fileSystem_, request.target);
    // What the targets cannot hold is said before anything is written, all of it at once.
    bool stopped = false;
    captureError(result, [&] {
        const TargetProblems problems = surveyTargets(fileSystem_, request, progress);
        stopped = problems.stopped;
        if (problems.found.isEmpty())
            return;
        result.problems = problems.found;
        result.moreErrors = static_cast<qint32>(problems.found.size() - 1);
        showRefusedPaste(request, progress, result.filesCopied);
        throw *problems.first();
    });
    if (result.errorNumber == 0 && !stopped)
        copy(request, progress, result);
    // Nothing is reported before the copies are on the disk: a stick pulled at the end keeps them, and
    // a write-back error of a failing stick is an error of the run. An error met before stays the one
    // given.
    CopyResult flushed;
    captureError(flushed, [&] { fileSystem_.flushWrites([&] { progress.betweenFiles(); }); });
    if (result.errorNumber == 0) {
        result.errorNumber = flushed.errorNumber;
        result.errorPath = flushed.errorPath;
        result.errorDetail = flushed.errorDetail;
    }
    return result;
}

QList<TargetProblem> CopyEngine::lookThrough(const CopyRequest& request, CopyProgress& progress) {
    const WritesConfined confined(fileSystem_, request.target);
    return surveyTargets(fileSystem_, request, progress).found;
}

void CopyEngine::copyFileStep(const QString& sourceFile, const QString& targetFile,
                              const QString& sourceFolder, const QString& targetFolder, qint32& filesCopied,
                              CopyProgress& progress) {
    PasteRun(fileSystem_, clock_, progress, filesCopied)
        .copyFile(sourceFile, targetFile, sourceFolder, targetFolder);
}

} // namespace engine
