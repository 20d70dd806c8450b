#pragma once

#include "host/FileSystem.h"
#include "host/linux/Fd.h"
#include "host/linux/FileCopy.h"

#include <QString>

#include <functional>

namespace host {

// Raises the error a failed copy of source onto target stands for. sourceMissing, called where the
// source could not be found, raises the more exact error of a missing file or a missing folder.
[[noreturn]] void raiseCopyFailure(const CopyFailure& failure, const QString& source, const QString& target,
                                   const std::function<void()>& sourceMissing);

// The target folder of a run's copies as the thread that walks the tree found it: held open, with what
// its file system keeps.
struct HeldTarget {
    Fd folder;
    dev_t device = 0;
    QString text; // its drive-letter text, ending in a backslash
    TargetWrites writes;
    TargetFolderTraits traits;
};

// The copies from one held source folder into one held target folder. Every file is named relative to
// the two folders, which were opened before any copy began, and nothing else is shared but the seams,
// which no copy changes: copies may be prepared on any threads at once.
class HeldFolderCopies : public FolderCopies {
public:
    // stillThere runs on the thread that names the copies, before each naming: it raises where the
    // target's path no longer leads to the held folder (moved away, a link put in its place). written
    // runs on that thread too, before the first naming, with the target's device and folder. Neither
    // runs anywhere else: the last thread to let these copies go may be one that made a copy and came
    // back from a slow drive long after the run.
    HeldFolderCopies(Fd sourceFolder, QString sourceText, HeldTarget target, const CopySeams& seams,
                     std::function<void()> stillThere, std::function<void(dev_t, int)> written);
    HeldFolderCopies(const HeldFolderCopies&) = delete;
    HeldFolderCopies& operator=(const HeldFolderCopies&) = delete;

    bool isNeeded(const QString& name, int timeTick) override;
    std::unique_ptr<PreparedCopy> prepare(const QString& name,
                                          const std::function<void()>& betweenSlices) override;
    std::optional<qint64> sourceLength(const QString& name) override;
    std::optional<TargetRoom> targetRoom() override;

    // On the naming thread, before a copy takes its name: raises where the target's path no longer
    // leads to the held folder, and has the target's file system put on the disk at the end of the run.
    void beforeNaming();

private:
    [[noreturn]] void raiseSourceMissing(const QString& source) const;

    const Fd sourceFolder_;
    const QString sourceText_;
    const HeldTarget target_;
    const CopySeams& seams_;
    const std::function<void()> stillThere_;
    const std::function<void(dev_t, int)> written_;
    bool namedAny_ = false; // on the naming thread
};

} // namespace host
