#pragma once

#include "engine/CopyProgress.h"
#include "engine/CopyRequest.h"
#include "engine/pool/CopyPool.h"
#include "host/Clock.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace engine {

// What a paste does with files, apart from any window: the folder routine, the checked-files routine,
// the tree scan and walk, the "only where needed" rule, the mapping of the tree onto the target, the
// exclusions, and the flush at the end. What it shows and when the user may act go through
// CopyProgress.
class CopyEngine {
public:
    CopyEngine(host::FileSystem& fileSystem, host::Clock& clock);

    // The folders of the tree below source, for a tree copy: source itself first, exactly as given,
    // then every folder below it as the file system names it, each read once, in the order of their
    // characters' codes, so every folder follows its parent. Raises the error that ends it. A link that
    // leads back to a folder the walk is inside is left out, so a loop cannot make it endless.
    QStringList scanTree(const QString& source);

    // One paste, from its first file to the flush that puts everything it wrote on the disk. Writes
    // stay below the target and never follow a link there. Stop is read between files: the current
    // file always finishes. An error ends the paste and is given in the result, never raised.
    CopyResult run(const CopyRequest& request, CopyProgress& progress);

    // Everything the targets of the paste cannot hold, found before it is started, so that the user can
    // mark or mend all of it first: the targets' traits are found as a run finds them (its probe is
    // gone again), and nothing of the copy is written. The run looks again, with the marks made
    // meanwhile. Raises what fails; Stop and Exit end it with what was found so far.
    QList<TargetProblem> lookThrough(const CopyRequest& request, CopyProgress& progress);

    // One file, replacing: copied, counted in filesCopied and shown with its folder pair. Raises what
    // fails; a failure of the figures leaves the file copied and counted.
    void copyFileStep(const QString& sourceFile, const QString& targetFile, const QString& sourceFolder,
                      const QString& targetFolder, qint32& filesCopied, CopyProgress& progress);

    // How many copies of a folder's files are made at once; 1 makes each in turn on the run's thread.
    // For the benchmarks and tests: the program keeps the default.
    void setCopyThreads(int threads) { copyThreads_ = threads; }
    // How the pool's threads are started; the tests make it fail.
    void setThreadStart(CopyPool::ThreadStart start) { threadStart_ = std::move(start); }

private:
    void copy(const CopyRequest& request, CopyProgress& progress, CopyResult& result);

    host::FileSystem& fileSystem_;
    host::Clock& clock_;
    int copyThreads_;
    CopyPool::ThreadStart threadStart_ = CopyPool::startThread;
};

} // namespace engine
