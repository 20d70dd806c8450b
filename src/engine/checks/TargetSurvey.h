#pragma once

#include "engine/CopyProgress.h"
#include "engine/CopyRequest.h"
#include "host/FileSystem.h"
#include "host/HostError.h"

#include <optional>

namespace engine {

// What the targets of a paste cannot hold, found before anything is written, in the order the copy would
// meet it, so that the user can mend or mark all of it at once.
struct TargetProblems {
    QList<TargetProblem> found;
    bool stopped = false; // Stop was pressed while the paste was looked through: nothing is copied

    void add(const host::HostError& problem, QList<int> folders);
    // The error of the first, which ends the paste.
    std::optional<host::HostError> first() const;
};

// Looks through everything the paste would write, each folder with the traits of the file system it
// lies on (a stick mounted inside the target has its own): names the target cannot hold or would take
// for one, files larger than it holds, and, only where needed, a target that keeps no times. Where no
// target refuses anything, as on Linux's own file systems, only the traits are asked. Folders marked
// in the exclusion list have no files to look at. Where it looks through the files, Stop ends it.
TargetProblems surveyTargets(host::FileSystem& fileSystem, const CopyRequest& request,
                             CopyProgress& progress);

} // namespace engine
