#include "host/linux/CopyDraft.h"

#include "host/linux/OwnDescriptors.h"
#include "host/linux/TemporaryFiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

CopyDraft::~CopyDraft() {
    // Closed before it is removed: a share removes no file that is still open on it.
    out_.reset();
    if (!temporary_.isEmpty())
        removeOwnFile(folder_, temporary_);
}

int CopyDraft::create(TemporaryFiles temporaries) {
    if (temporaries == TemporaryFiles::UnnamedWherePossible) {
        out_.reset(::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode_));
        if (out_.get() >= 0) {
            unnamed_ = true;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
    if (const int refusal = refusesReplacement())
        return refusal;
    // An owner-only file under a fresh hidden name, held while it is written so that a later run
    // can tell it from the leftover of a run that was killed.
    return createTemporary(folder_, temporary_, out_);
}

int CopyDraft::publish() {
    if (unnamed_) {
        // A new name is simply given to the finished file; only a taken one needs the rename.
        const int err = linkUnnamed(name_);
        if (err == 0) {
            const int closeError = closeOut();
            if (closeError != 0)
                removeOwnFile(folder_, name_); // our own new file, never complete
            return closeError;
        }
        if (err != EEXIST)
            return err;
        if (const int refusal = refusesReplacement())
            return refusal;
        // Held before it has a name a sweep could take; a file without a name needs no lock, and
        // most copies never get one.
        if (const int lockError = holdAsRunning(out_.get()))
            return lockError;
        if (const int linkError = linkUnderTemporaryName())
            return linkError;
    }
    // The draft stays held until it has its name: closing it lets its lock go, and a sweep of another
    // program would take it for a leftover in the instant before the renaming. A share refuses to
    // rename a file that is still open, so there the draft goes unheld for that instant.
    Fd guard;
    if (!target_.share)
        guard = holdOpenAgain();
    if (const int err = closeOut())
        return err;
    if (seams_.beforeRenaming)
        seams_.beforeRenaming();
    if (!target_.renameReplacesInOneStep || seams_.moveEarlierAside)
        return renameKeepingEarlier();
    if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0)
        return errno;
    temporary_.clear();
    return 0;
}

int CopyDraft::refusesReplacement() const {
    struct stat target {};
    if (::fstatat(folder_, name_.constData(), &target, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? 0 : errno;
    if (S_ISREG(target.st_mode) && !(target.st_mode & S_IWUSR))
        return EACCES;
    if (S_ISDIR(target.st_mode))
        return EISDIR;
    return 0;
}

Fd CopyDraft::holdOpenAgain() const {
    Fd guard(::openat(folder_, temporary_.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat byGuard {};
    struct stat byDraft {};
    if (guard.get() < 0 || ::fstat(guard.get(), &byGuard) != 0 || ::fstat(out_.get(), &byDraft) != 0 ||
        byGuard.st_ino != byDraft.st_ino || byGuard.st_dev != byDraft.st_dev ||
        holdAsRunning(guard.get()) != 0)
        return Fd();
    return guard;
}

int CopyDraft::renameKeepingEarlier() {
    struct stat earlier {};
    QByteArray aside;
    if (::fstatat(folder_, name_.constData(), &earlier, AT_SYMLINK_NOFOLLOW) == 0) {
        aside = asideName(name_);
        if (!aside.isEmpty() && ::renameat(folder_, name_.constData(), folder_, aside.constData()) != 0)
            return errno;
    } else if (errno != ENOENT) {
        return errno;
    }
    if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0) {
        const int err = errno;
        if (!aside.isEmpty() && ::renameat(folder_, aside.constData(), folder_, name_.constData()) != 0)
            leftAside_ = aside;
        return err;
    }
    temporary_.clear();
    // The copy stands, but a file of ours would stay beside it.
    return aside.isEmpty() ? 0 : removeOwnFile(folder_, aside);
}

int CopyDraft::linkUnnamed(const QByteArray& name) const {
    if (::linkat(out_.get(), "", folder_, name.constData(), AT_EMPTY_PATH) == 0)
        return 0;
    if (errno == EEXIST)
        return EEXIST;
    // Without the privilege for AT_EMPTY_PATH, the same through /proc.
    const int descriptors = ownDescriptorFolder();
    if (descriptors < 0)
        return ENOENT;
    return ::linkat(descriptors, DescriptorName(out_.get()).text(), folder_, name.constData(),
                    AT_SYMLINK_FOLLOW) == 0
               ? 0
               : errno;
}

int CopyDraft::linkUnderTemporaryName() {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray candidate = temporaryName();
        const int err = linkUnnamed(candidate);
        if (err != EEXIST) {
            if (err == 0)
                temporary_ = candidate;
            return err;
        }
    }
    return EEXIST;
}

int CopyDraft::closeOut() {
    if (::close(out_.release()) != 0)
        return errno;
    return 0;
}

} // namespace host
