#pragma once

#include "engine/CopyProgress.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <initializer_list>

namespace testing {

// Stands in for whoever shows a paste: notes every call of the engine, in order, one line each, and
// answers Stop and the folder marks as the test has them. The lines:
//   "folders <source> -> <target>"  showFolders
//   "count <n>"                     showFilesCopied
//   "files <done>/<total>"          showFileProgress
//   "tree <done>/<total>"           showFolderProgress
//   "between"                       betweenFiles
//   "inside"                        insideFile
//   "stop?"                         stopRequested
//   "marked? <index>"               folderExcluded
class RecordingProgress : public engine::CopyProgress {
public:
    QStringList calls;

    // What stopRequested answers: a test presses Stop by setting it, before the run or from afterCall
    // (or from another thread: the copies made ahead ask for it through stopPending).
    std::atomic<bool> stopPressed = false;
    // The folders of the tree marked in the exclusion list, by index; a test may mark more meanwhile.
    QSet<int> marked;
    // Runs after each call has been noted, with its line: presses Stop, marks a folder, or raises an
    // error where a real panel could (a drive whose figures cannot be had).
    std::function<void(const QString& line)> afterCall;

    // The lines of the given kinds ("files", "tree", "folders", ...), in order.
    QStringList only(std::initializer_list<const char*> kinds) const;
    // How many lines are exactly line.
    qsizetype times(const QString& line) const;

    void showFolders(const QString& source, const QString& target) override;
    void showFilesCopied(qint32 count) override;
    void showFileProgress(int done, int total) override;
    void showFolderProgress(int done, int total) override;
    void betweenFiles() override;
    void insideFile() override;
    bool stopRequested() override;
    // Not noted: asked on any thread.
    bool stopPending() const override { return stopPressed.load(); }
    bool folderExcluded(int index) override;

private:
    void note(const QString& line);
};

// Presses Stop on the first call that is exactly line.
std::function<void(const QString&)> stopAt(RecordingProgress& progress, const QString& line);

} // namespace testing
