#include "host/linux/WrittenFileSystems.h"

#include "host/HostError.h"
#include "host/linux/FuseDrives.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace host {

void WrittenFileSystems::note(dev_t device, int folder) {
    if (!written_.contains(device))
        written_.emplace(device, Fd(::fcntl(folder, F_DUPFD_CLOEXEC, 0)));
}

void WrittenFileSystems::flush(const CopySeams& seams, const std::function<void()>& whileWaiting,
                               const QString& rootText) {
    // The folders go with the flush, which may outlast this call: a program ended meanwhile.
    auto folders = std::make_shared<std::vector<Fd>>();
    for (auto& [device, folder] : written_)
        folders->push_back(std::move(folder));
    written_.clear();
    if (folders->empty())
        return;
    // On a slow stick this takes seconds: the window goes on meanwhile.
    std::future<int> flushing = std::async(std::launch::async, [folders, seams] {
        int failure = 0;
        const auto note = [&failure](int result) {
            if (result != 0 && failure == 0)
                failure = errno;
        };
        for (const Fd& folder : *folders) {
            note(seams.syncFileSystem(folder.get()));
            // A FUSE driver that serves an image or a device wrote it as any program writes a file: the
            // mount's syncfs leaves that in the kernel's cache, so the file or device is put on the disk
            // itself, a loop device's file too. A share over SSH has none: each copy was put there.
            struct stat st {};
            if (!onFuse(folder.get()) || ::fstat(folder.get(), &st) != 0)
                continue;
            for (const Fd& store : fuseBackingStores(st.st_dev))
                note(seams.syncBackingStore(store.get()));
        }
        return failure;
    });
    // Asked often, so that a window pumping every 15 ms of its own clock is not held up to a step longer.
    while (flushing.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        if (whileWaiting)
            whileWaiting();
    if (const int err = flushing.get())
        throw HostError(err == ENOSPC || err == EDQUOT ? errors::DiskFull : errors::WriteBackFailed,
                        rootText);
}

} // namespace host
