#pragma once

#include "engine/CopyProgress.h"
#include "engine/CopyRequest.h"
#include "host/FileSystem.h"
#include "host/HostError.h"

#include <optional>

namespace engine {

// What the targets of a paste cannot hold, found before anything is written: the first in the order the
// copy would meet it, and how many more there are, so that the user can mend or mark them all at once.
struct TargetProblems {
    std::optional<host::HostError> first;
    qint32 more = 0;
    bool stopped = false; // Stop was pressed while the paste was looked through: nothing is copied

    void add(host::HostError problem);
};

// Looks through everything the paste would write, each folder with the traits of the file system it
// lies on (a stick mounted inside the target has its own): names the target cannot hold or would take
// for one, files larger than it holds, and, only where needed, a target that keeps no times. Where no
// target refuses anything, as on Linux's own file systems, only the traits are asked. Folders marked
// in the exclusion list have no files to look at. Where it looks through the files, Stop ends it.
TargetProblems surveyTargets(host::FileSystem& fileSystem, const CopyRequest& request,
                             CopyProgress& progress);

} // namespace engine
