#pragma once

#include "engine/CopyProgress.h"
#include "host/FileSystem.h"

#include <QString>
#include <QStringList>

// What a target folder cannot keep or hold ends the copy before any of its files, or any folder of the
// tree below it, is written: a target without times, a name it cannot hold, two names it would take
// for one. Each raises the error that names what it concerns.
namespace engine {

// Readies the target folder T for the copies of names from the source folder S (both ending in a
// backslash), and gives what the target keeps. The window turns meanwhile through progress.
host::TargetFolderTraits prepareTargetFolder(host::FileSystem& fileSystem, const QString& S, const QString& T,
                                             const QStringList& names, CopyProgress& progress);

// The folders a tree copy will make, by their target paths, on a target that keeps traits.
void refuseFolderNames(const host::TargetFolderTraits& traits, const QStringList& targetFolders);

// Two of the paths that a target folding names would take for one: both are named.
void refuseFoldedTwins(const QStringList& paths);

} // namespace engine
