#include "engine/checks/TargetPaths.h"

#include "host/HostError.h"

namespace engine {

QString withBackslash(const QString& folder) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('\\')))
        return folder;
    return folder + QLatin1Char('\\');
}

// The tail is never cut short: a cut would send a deep folder's files into a wrong folder.
QString mappedTargetPath(const QString& targetRootWithBackslash, QStringView tail) {
    QString path = targetRootWithBackslash;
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

} // namespace engine
