#include "engine/paste/PasteRun.h"

namespace engine {

// An empty file is copied like any other: passing it over would leave it out, or leave an older
// target in place, while the run still reports success.
void PasteRun::copyFile(const QString& sourceFile, const QString& targetFile, const QString& S,
                        const QString& T) {
    // A large file goes in slices, with the window kept alive between them: Stop is still read only
    // after the file, and a program ended meanwhile leaves no partial file under the target's name.
    fileSystem_.copyFile(sourceFile, targetFile, [this] { progress_.insideFile(); });
    counted(S, T);
}

} // namespace engine
