#include "engine/CopyEngine.h"

#include "host/PathTexts.h"

#include <algorithm>

namespace engine {

// Depth first, each folder read once when the walk reaches it. A folder moved or deleted while the walk
// was below it fails to be read: the walk cannot know where to go on, and a partial list would let the
// copy miss folders without a word.
QStringList CopyEngine::scanTree(const QString& source) {
    const QString start = fileSystem_.folderText(source, host::FolderMatch::Exact);
    QStringList below;
    QStringList toRead{start};
    while (!toRead.isEmpty()) {
        const QString folder = toRead.takeLast();
        const QStringList names = fileSystem_.subfolderNames(folder);
        for (const QString& name : names) {
            QString path = host::joinPath(folder, name);
            toRead.append(path);
            below.append(std::move(path));
        }
    }
    // The order of the characters' codes puts every folder after its parent: a parent's path begins
    // its children's.
    std::sort(below.begin(), below.end());
    below.prepend(source);
    return below;
}

} // namespace engine
