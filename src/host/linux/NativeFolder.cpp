#include "host/linux/NativeFolder.h"

#include "host/linux/InParts.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NameOrder.h"
#include "host/linux/NativePaths.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace host {

namespace {

// List order: by name ignoring case, ties by the exact bytes.
template <typename T>
void sortByName(std::vector<T>& items, QByteArrayView T::*name,
                const std::function<void()>& betweenParts = {}) {
    const InParts pacing(betweenParts);
    std::vector<QByteArrayView> names;
    names.reserve(items.size());
    for (const T& item : items)
        names.push_back(item.*name);
    const std::vector<uint32_t> order = inListOrder(names, pacing);
    // Gathered in list order with pauses too: 200,000 items taken from all over memory take 20 ms.
    InParts gathering(betweenParts);
    std::vector<T> sorted;
    sorted.reserve(items.size());
    for (const uint32_t i : order) {
        sorted.push_back(items[i]);
        gathering.step();
    }
    items = std::move(sorted);
}

// What getdents64 hands back for each entry.
struct LinuxDirent {
    ino64_t inode;
    off64_t next;
    unsigned short length;
    unsigned char type;
    char name[1];
};

struct NameHolder {
    QByteArrayView name;
};

} // namespace

NativeFolder::NativeFolder(const QByteArray& path, const std::function<void()>& betweenParts)
    : path_(path) {
    // Counted by entries, not batches, so a small folder pauses not at all.
    InParts pacing(betweenParts);
    fd_ = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        error_ = errno;
        return;
    }
    // Read in large batches straight from the kernel, with each entry's type, as find does: no
    // second descriptor and no look at an entry whose type the folder already tells. Each listing has
    // its own batch: a pause may list another folder, and listings may run on several threads.
    constexpr size_t batchBytes = size_t{64} * 1024;
    const std::unique_ptr<char[]> batch = std::make_unique_for_overwrite<char[]>(batchBytes);
    for (;;) {
        const long got = ::syscall(SYS_getdents64, fd_, batch.get(), batchBytes);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            error_ = errno;
            return;
        }
        if (got == 0)
            return;
        const size_t entriesBefore = offsets_.size();
        for (long at = 0; at < got;) {
            const auto* entry = reinterpret_cast<const LinuxDirent*>(batch.get() + at);
            at += entry->length;
            const char* name = entry->name;
            if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
                continue;
            offsets_.push_back(static_cast<uint32_t>(names_.size()));
            types_.push_back(entry->type);
            names_.append(name, static_cast<qsizetype>(std::strlen(name)) + 1);
        }
        pacing.stepsTaken(static_cast<long>(offsets_.size() - entriesBefore));
    }
}

NativeFolder::~NativeFolder() {
    if (fd_ >= 0)
        ::close(fd_);
}

NativeFolder::Entry NativeFolder::entry(qsizetype index) const {
    const uint32_t at = offsets_[static_cast<size_t>(index)];
    const char* name = names_.constData() + at;
    return {QByteArrayView(name, static_cast<qsizetype>(std::strlen(name))),
            types_[static_cast<size_t>(index)]};
}

std::vector<QByteArray> NativeFolder::subfolders() const {
    std::vector<NameHolder> found;
    for (qsizetype i = 0; i < count(); ++i) {
        const Entry entry = this->entry(i);
        bool isFolder = entry.type == DT_DIR;
        if (entry.type == DT_LNK || entry.type == DT_UNKNOWN) {
            struct stat own {};
            if (::fstatat(fd_, entry.name.data(), &own, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            if (S_ISDIR(own.st_mode)) {
                isFolder = true;
            } else if (S_ISLNK(own.st_mode)) {
                struct stat target {};
                // A link back to a folder the path passes through would make every walk endless.
                isFolder = ::fstatat(fd_, entry.name.data(), &target, 0) == 0 && S_ISDIR(target.st_mode) &&
                           !pathPassesThrough(path_, target);
            }
        }
        if (isFolder)
            found.push_back({entry.name});
    }
    sortByName(found, &NameHolder::name);
    std::vector<QByteArray> names;
    names.reserve(found.size());
    for (const NameHolder& holder : found)
        names.push_back(holder.name.toByteArray());
    return names;
}

std::vector<NativeFolder::File> NativeFolder::files(ReadOnlyDetail detail,
                                                    const std::function<void()>& betweenParts) const {
    InParts pacing(betweenParts);
    std::vector<File> result;
    for (qsizetype i = 0; i < count(); ++i) {
        pacing.step();
        const Entry entry = this->entry(i);
        if (entry.type == DT_REG && detail == ReadOnlyDetail::NotNeeded) {
            result.push_back({entry.name, S_IFREG | S_IWUSR});
            continue;
        }
        if (entry.type != DT_REG && entry.type != DT_LNK && entry.type != DT_UNKNOWN)
            continue;
        struct stat st {};
        // Follows a link: what counts is the file it leads to.
        if (::fstatat(fd_, entry.name.data(), &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        result.push_back({entry.name, st.st_mode});
    }
    sortByName(result, &File::name, betweenParts);
    return result;
}

} // namespace host
