#pragma once

#include "host/linux/Fd.h"
#include "host/linux/FileCopy.h"
#include "host/linux/WriteWalk.h"

#include <QString>

#include <functional>
#include <map>
#include <sys/types.h>

namespace host {

// The file systems a run wrote, each by one open folder there, to put their writes on the disk at the
// end.
class WrittenFileSystems {
public:
    // The folder's file system will have to be put on the disk before the run ends.
    void note(const OpenFolder& folder) { note(folder.device, folder.fd.get()); }
    void note(dev_t device, int folder);

    // Puts the writes of every file system noted on the disk, and forgets them; whileWaiting runs
    // meanwhile. A failure is raised for rootText, the folder the run wrote below.
    void flush(const CopySeams& seams, const std::function<void()>& whileWaiting, const QString& rootText);

    void forget() { written_.clear(); }

private:
    std::map<dev_t, Fd> written_;
};

} // namespace host
