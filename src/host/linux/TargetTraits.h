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

// How a target's file system takes what a copy sets besides its content. Each answer that is false
// spares a call per file, a round trip to the driver on a FUSE drive.
struct WriteHabits {
    // A file shows the permission bits it was made with. Where it shows bits of the file system's own
    // instead (exFAT, NTFS through ntfs-3g), setting them changes nothing, read-only aside.
    bool keepsModes = true;
    // A renamed file keeps its time; FAT through FUSE gives it the time of the renaming.
    bool renamingKeepsTime = true;
    // A time set on a file before its naming and closing does not survive them (SMB through gvfs or
    // smbnetfs gives the file a time of its own then), and one set afterwards holds: the time is set
    // once the copy has its name.
    bool setTimeAfterNaming = false;
    // Renaming over a file replaces it in one step (not on SMB through gvfs or smbnetfs).
    bool renameReplacesInOneStep = true;
    // The target is a network share.
    bool share = false;
};

// What the file system of an open target folder keeps, found by writing a temporary file there (a
// file system of Linux's own is known without): its time tick, whether it keeps times at all, and
// whether it folds names (foldsCaseHere aside), and its habits. timeTick is the target's own here.
// Gives errno where the folder cannot be written.
int findTargetTraits(int folder, TargetFolderTraits& traits, WriteHabits& habits);

} // namespace host
