#include "host/linux/NativePaths.h"

namespace host {

bool pathPassesThrough(const QByteArray& path, const struct stat& folder) {
    QByteArray ancestor = path;
    for (;;) {
        struct stat st {};
        if (::stat(ancestor.constData(), &st) == 0 && st.st_dev == folder.st_dev &&
            st.st_ino == folder.st_ino)
            return true;
        if (ancestor == "/" || ancestor.isEmpty())
            return false;
        const qsizetype slash = ancestor.lastIndexOf('/');
        ancestor = slash <= 0 ? QByteArray("/") : ancestor.left(slash);
    }
}

} // namespace host
