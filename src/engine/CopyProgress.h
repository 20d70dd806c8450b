#pragma once

#include <QString>

namespace engine {

// What the engine tells whoever shows a paste, and asks of them, at the points where the window once
// did the same itself. A call may raise a host error (a drive figure that cannot be had): the copy
// then ends with it.
class CopyProgress {
public:
    virtual ~CopyProgress() = default;

    // The folder pair being copied, with the target drive's figures.
    virtual void showFolders(const QString& source, const QString& target) = 0;
    // The count of the files copied so far.
    virtual void showFilesCopied(qint32 count) = 0;
    // How far the files of the current folder, and the folders of the tree, have come.
    virtual void showFileProgress(int done, int total) = 0;
    virtual void showFolderProgress(int done, int total) = 0;

    // Between two files or folders: the user may act (Stop, marks in the exclusion list, Exit).
    virtual void betweenFiles() = 0;
    // Inside one file (between the slices of a large one, while waiting for its time tick to pass):
    // the window stays alive, but takes no input.
    virtual void insideFile() = 0;

    // Whether Stop was pressed; read between files only.
    virtual bool stopRequested() = 0;
    // Whether Stop (or Exit) has been pressed, asked at any moment on any thread: the copies made ahead
    // of the file in flight are dropped as soon as it has, not when the run comes to read stopRequested.
    virtual bool stopPending() const { return false; }
    // Some bytes of the file in flight moved, on whichever thread copies it; called from any thread. An
    // Exit waits for the file as long as this keeps coming.
    virtual void fileMoved() {}
    // From held to not held, the copies of a folder's files are made ahead of their turn: one may be half
    // made or wait for its name, so the files between are no point at which the program may end. In a
    // tree several folders hold theirs at once, and the folders opened ahead of the walk are held as
    // well: each tells of its own start and end.
    virtual void copiesAheadHeld(bool held) { (void)held; }
    // Whether the folder of the tree at index is marked: its own files are not copied. Read when the
    // walk reaches it, so marks made meanwhile count.
    virtual bool folderExcluded(int index) = 0;
};

} // namespace engine
