#pragma once

#include <QString>
#include <QStringView>

namespace engine {

// The folder made to end in one backslash; an empty text stays empty.
QString withBackslash(const QString& folder);

// The target folder of a folder below the tree's start folder: the target root (ending in a backslash)
// followed by the whole tail of the source path, where the first doubled backslash, where root and
// tail meet, is reduced to one. Raises an error for a root that itself begins with two backslashes.
QString mappedTargetPath(const QString& targetRootWithBackslash, QStringView tail);

} // namespace engine
