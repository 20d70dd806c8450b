#include "engine/paste/PasteRun.h"

namespace engine {

PasteRun::PasteRun(host::FileSystem& fileSystem, host::Clock& clock, CopyProgress& progress,
                   qint32& filesCopied, CopyPool* pool)
    : fileSystem_(fileSystem)
    , clock_(clock)
    , progress_(progress)
    , filesCopied_(filesCopied)
    , pool_(pool) {}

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
