#include "engine/paste/PasteRun.h"

namespace engine {

PasteRun::PasteRun(host::FileSystem& fileSystem, host::Clock& clock, CopyProgress& progress,
                   qint32& filesCopied, CopyPool* pool)
    : fileSystem_(fileSystem)
    , clock_(clock)
    , progress_(progress)
    , filesCopied_(filesCopied)
    , pool_(pool) {}

// An empty file is copied like any other: passing it over would leave it out, or leave an older
// target in place, while the run still reports success.
void PasteRun::copyFile(const QString& sourceFile, const QString& targetFile, const QString& S,
                        const QString& T) {
    // A large file goes in slices, with the window kept alive between them: Stop is still read only
    // after the file, and a program ended meanwhile leaves no partial file under the target's name.
    fileSystem_.copyFile(sourceFile, targetFile, [this] { progress_.insideFile(); });
    counted(S, T);
}

void PasteRun::publish(host::PreparedCopy& copy, const QString& S, const QString& T) {
    copy.publish();
    counted(S, T);
}

// The count goes up only once the file stands under its name, so it never counts a file that is not
// there.
void PasteRun::counted(const QString& S, const QString& T) {
    ++filesCopied_;
    progress_.showFilesCopied(filesCopied_);
    progress_.betweenFiles();
    progress_.showFolders(S, T);
    progress_.betweenFiles();
}

} // namespace engine
