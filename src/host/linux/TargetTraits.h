#pragma once

#include "host/FileSystem.h"

namespace host {

// Whether the open file or folder lies on one of Linux's own file systems (ext4, XFS, Btrfs, tmpfs,
// …), which keep times to the nanosecond, every permission bit, and names as bytes.
bool onLinuxOwnFileSystem(int fd);

// How many seconds the source's file system keeps as one tick, as far as can be known without
// writing there: one on Linux's own, two (the coarsest the program knows, FAT's) on any other. A FUSE
// driver does not tell which file system it serves, so its name cannot be trusted.
int sourceTimeTick(int fd);
// The same for a file system known by its statfs type.
int timeTickOfType(long fileSystemType);

// Whether names in this folder compare ignoring case on a file system of Linux's own (ext4's
// case-folding folders).
bool foldsCaseHere(int folder);

// What the file system of an open target folder keeps, found by writing a temporary file there (a
// file system of Linux's own is known without): its time tick, whether it keeps times at all, and
// whether it folds names (foldsCaseHere aside). timeTick is the target's own here. Gives errno where
// the folder cannot be written.
int findTargetTraits(int folder, TargetFolderTraits& traits);

} // namespace host
