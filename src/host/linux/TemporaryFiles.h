#pragma once

#include "host/linux/Fd.h"

#include <QByteArray>

#include <functional>
#include <set>
#include <sys/types.h>
#include <utility>

namespace host {

// A fresh name for a temporary file of the copy: ".dravelin-", sixteen hexadecimal digits, ".part".
QByteArray temporaryName();
// Whether name has exactly that form; nothing else is ever taken for a temporary file.
bool isTemporaryName(const char* name);

// The permission bits a temporary file is made with: the owner's only, until the copy is done.
constexpr mode_t temporaryMode = 0600;

// The name an earlier file is moved aside to while its replacement takes its place, on a drive whose
// renaming over a file first removes that file: ".dravelin-", sixteen hexadecimal digits, ".was-" and
// the earlier name, so that a sweep after a kill can put it back. Empty where the name would be too long.
QByteArray asideName(const QByteArray& earlierName);
// The earlier name an aside name stands for; empty where name is no aside name.
QByteArray earlierNameOf(const char* name);

// Removes a closed file of the program's own (a draft, a probe): 0, or errno. A share may still hold the
// file open for a moment after it was closed, and refuse its removal meanwhile: it is asked again, a
// bounded while.
int removeOwnFile(int folder, const QByteArray& name);

// Makes an owner-only temporary file in folder under a fresh name, held as running from the moment it
// can be seen under that name, so that no sweep of another copy takes it for a leftover. Gives errno.
int createTemporary(int folder, QByteArray& name, Fd& file);
// Holds an open file as a temporary of a running copy: a shared lock, so that a copy may hold its
// draft through more than one descriptor (one kept open while the other is closed), while a sweep's
// exclusive lock fails. Gives 0 when it is held or the file system has no locks, EWOULDBLOCK when a
// sweep holds it, or another errno.
int holdAsRunning(int file);

// Removes the temporary files that a killed copy left in a folder, and puts back an earlier file that
// a killed replacement left aside where its name is free again (else the aside file is removed, its
// replacement having taken the name): those in the exact form of the
// program's own that no living copy holds locked, and whose name the source folder does not hold (a
// file of the user's of that name is copied, and must stay). Each folder, known by its device and
// inode, is swept once until forget(); one whose listing or source folder could not be read is tried
// again. The source folder is given by its native path, opened only when there is something to sweep.
// betweenParts runs every few thousand names of a large folder.
class LeftoverSweeper {
public:
    void sweep(int folder, std::pair<dev_t, ino_t> identity, const QByteArray& sourceFolder,
               const std::function<void()>& betweenParts = {});
    // A folder known to hold no leftover, such as one the run has just made.
    void markSwept(dev_t device, ino_t inode) { swept_.insert({device, inode}); }
    void forget() { swept_.clear(); }

private:
    static void removeLeftover(int folder, const QByteArray& name);
    static void settleAside(int folder, const QByteArray& name, const QByteArray& earlier);

    std::set<std::pair<dev_t, ino_t>> swept_;
};

} // namespace host
