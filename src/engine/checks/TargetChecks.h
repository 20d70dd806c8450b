#pragma once

#include "engine/CopyProgress.h"
#include "engine/CopyRequest.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

// What a target folder cannot keep or hold ends the copy before any of its files is written: a target
// without times where only what is needed is copied, a name it cannot hold, two names it would take for
// one. The whole paste was looked through before it began; this is asked again of each folder as it is
// reached, for what changed meanwhile.
namespace engine {

// Readies the target folder T for the copies of names from the source folder S (both ending in a
// backslash), and gives what the target keeps. The window turns meanwhile through progress.
host::TargetFolderTraits prepareTargetFolder(host::FileSystem& fileSystem, const QString& S, const QString& T,
                                             const QStringList& names, PasteRule rule,
                                             CopyProgress& progress);

} // namespace engine
