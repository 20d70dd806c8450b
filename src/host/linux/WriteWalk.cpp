#include "host/linux/WriteWalk.h"

#include "host/HostError.h"
#include "host/PathTexts.h"
#include "host/linux/NameCodec.h"
#include "host/linux/NetworkShares.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace host {

void WriteWalk::confineTo(const QString& root) {
    rootFd_.reset();
    for (OpenFolder* folder : {&rootFolder_, &lastFolder_}) {
        folder->fd.reset();
        folder->text.clear();
    }
    root_.reset();
    rootText_.clear();
    try {
        if (!root.isEmpty()) {
            root_ = paths_.parse(root);
            rootText_ = root_->text();
        }
    } catch (const HostError&) {
        // A root that names no drive: no write below it can be made either.
    }
}

const OpenFolder& WriteWalk::folder(QStringView folder) {
    if (root_ && rootFolder_.fd.get() >= 0 && rootFolder_.text == folder)
        return rootFolder_;
    // The folder written last is taken again while its path still leads to it: one look instead of
    // a walk from the root for every file. A folder moved away or replaced meanwhile is walked
    // to again, and a link found on the way is refused.
    if (root_ && lastFolder_.fd.get() >= 0 && lastFolder_.text == folder) {
        struct stat now {};
        const NativePlace& path = lastFolder_.path;
        if (::fstatat(path.folder, path.name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISDIR(now.st_mode) && now.st_dev == lastFolder_.device && now.st_ino == lastFolder_.inode)
            return lastFolder_;
    }
    const PathParts parts = paths_.parse(folder.toString());
    // The texts of both come from one drive table, so comparing them compares drive and names.
    const bool belowRoot = root_ && isSameOrBelowByText(parts.text(), rootText_);
    Fd fd;
    NativePlace path{AT_FDCWD, {}};
    if (belowRoot) {
        if (rootFd_.get() < 0) {
            rootFd_.reset(::open(root_->native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
            if (rootFd_.get() < 0)
                throw HostError(folderErrorFor(errno), root_->text());
        }
        int at = rootFd_.get();
        for (qsizetype i = root_->names.size(); i < parts.names.size(); ++i) {
            const QByteArray name = names::toNative(parts.names[i]);
            Fd below(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (below.get() < 0) {
                const int err = errno;
                struct stat own {};
                if (::fstatat(at, name.constData(), &own, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(own.st_mode))
                    throw HostError(errors::LinkInTarget, parts.text(i + 1));
                throw HostError(folderErrorFor(asOnItsDrive(at, err)), folder.toString());
            }
            fd = std::move(below);
            at = fd.get();
            path.name = path.name.isEmpty() ? name : path.name + '/' + name;
        }
        if (fd.get() < 0)
            fd.reset(::dup(rootFd_.get())); // the root itself, held apart from the root's own
        // Looked at again from the root, where a walk to it would begin: the kernel follows only
        // the names below the root, not the whole path from "/", for every file.
        path.folder = rootFd_.get();
    } else {
        path.name = parts.native();
        fd.reset(::open(parts.native().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.get() < 0)
            throw HostError(folderErrorFor(errno), folder.toString());
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        throw HostError(errorNumberForErrno(errno), folder.toString());
    const bool isRoot = belowRoot && parts.names.size() == root_->names.size();
    OpenFolder& slot = isRoot ? rootFolder_ : lastFolder_;
    slot = {std::move(fd), st.st_dev, st.st_ino, folder.toString(), std::move(path)};
    return slot;
}

} // namespace host
