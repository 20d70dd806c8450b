#include "host/linux/HeldFolderCopies.h"

#include "host/HostError.h"
#include "host/TargetNames.h"
#include "host/linux/NameCodec.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <utility>

namespace host {

void raiseCopyFailure(const CopyFailure& failure, const QString& source, const QString& target,
                      const std::function<void()>& sourceMissing) {
    switch (failure.kind) {
    case CopyFailure::Kind::None:
        break;
    case CopyFailure::Kind::NotRegularFile:
        throw HostError(errors::NotARegularFile, source);
    case CopyFailure::Kind::SourceChanged:
        throw HostError(errors::SourceChanged, source);
    case CopyFailure::Kind::TimeNotKept:
        throw HostError(errors::TimeNotKept, target);
    case CopyFailure::Kind::CannotReplace:
        throw HostError(errors::CannotReplaceThere, target);
    case CopyFailure::Kind::Errno:
        break;
    }
    if (failure.atSource && failure.err == ENOENT && sourceMissing)
        sourceMissing();
    // The naming failed and so did the way back: the user must be told where the earlier file is.
    if (!failure.earlierLeftAs.isEmpty())
        throw HostError(errorNumberForErrno(failure.err), target,
                        QStringLiteral("het eerdere bestand staat nu onder de naam ") +
                            names::toText(failure.earlierLeftAs));
    // A name refused as it is made: the file system does not allow it.
    if (!failure.atSource && (failure.err == EINVAL || failure.err == EILSEQ))
        throw HostError(errors::NameNotAllowed, target, QStringLiteral("het station weigert hem"));
    throw HostError(errorNumberForErrno(failure.err), failure.atSource ? source : target);
}

namespace {

// A copy prepared into a held folder, named when its turn comes.
class HeldCopy : public PreparedCopy {
public:
    HeldCopy(HeldFolderCopies& folders, NativeCopy made, QString source, QString target)
        : folders_(folders)
        , made_(std::move(made))
        , source_(std::move(source))
        , target_(std::move(target)) {}

    void publish() override {
        // Written while the folder was held, the copy is named only where the target still leads to
        // it: never into a folder moved out of the target, never behind a link.
        folders_.beforeNaming();
        if (const CopyFailure failure = made_.publish())
            raiseCopyFailure(failure, source_, target_, {});
    }

private:
    HeldFolderCopies& folders_;
    NativeCopy made_;
    QString source_;
    QString target_;
};

} // namespace

HeldFolderCopies::HeldFolderCopies(Fd sourceFolder, QString sourceText, HeldTarget target,
                                   const CopySeams& seams, std::function<void()> stillThere,
                                   std::function<void(dev_t, int)> written)
    : sourceFolder_(std::move(sourceFolder))
    , sourceText_(std::move(sourceText))
    , target_(std::move(target))
    , seams_(seams)
    , stillThere_(std::move(stillThere))
    , written_(std::move(written)) {}

void HeldFolderCopies::beforeNaming() {
    stillThere_();
    // Only a copy that takes its name needs the flush: a draft dropped unnamed is gone with the run.
    if (!std::exchange(namedAny_, true) && written_)
        written_(target_.device, target_.folder.get());
}

// The source's folder is held, so a missing name is a missing file, unless the folder itself was
// removed meanwhile.
void HeldFolderCopies::raiseSourceMissing(const QString& source) const {
    struct stat folder {};
    if (::fstat(sourceFolder_.get(), &folder) == 0 && folder.st_nlink == 0)
        throw HostError(errors::PathNotFound, source);
    throw HostError(errors::FileNotFound, source);
}

bool HeldFolderCopies::isNeeded(const QString& name, int timeTick) {
    const QByteArray native = names::toNative(name);
    // A link in the place of a file is no file of the copy's: it is replaced, whatever its target's time.
    struct stat target {};
    if (::fstatat(target_.folder.get(), native.constData(), &target, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT || errno == ENOTDIR || errno == ELOOP || errno == ENAMETOOLONG)
            return true;
        throw HostError(errorNumberForErrno(errno), target_.text + name);
    }
    if (!S_ISREG(target.st_mode))
        return true;
    struct stat source {};
    if (::fstatat(sourceFolder_.get(), native.constData(), &source, 0) != 0) {
        if (errno == ENOENT)
            raiseSourceMissing(sourceText_ + name);
        throw HostError(errno == ENOTDIR ? errors::PathNotFound : errorNumberForErrno(errno),
                        sourceText_ + name);
    }
    return !sameTick(source.st_mtim.tv_sec, target.st_mtim.tv_sec, timeTick);
}

std::unique_ptr<PreparedCopy> HeldFolderCopies::prepare(const QString& name,
                                                        const std::function<void()>& betweenSlices) {
    QString source = sourceText_ + name;
    QString target = target_.text + name;
    if (name.isEmpty() || name == u"." || name == u"..")
        throw HostError(errors::PathNotFound, target);
    if (const QString why = whyTargetCannotHold(name, target_.traits); !why.isEmpty())
        throw HostError(errors::NameNotAllowed, target, why);
    const QByteArray native = names::toNative(name);
    NativeCopy made;
    const CopyFailure failure =
        prepareNativeCopy({sourceFolder_.get(), native}, target_.folder.get(), target_.device, native,
                          target_.writes, seams_, betweenSlices, made);
    if (failure)
        raiseCopyFailure(failure, source, target, [&] { raiseSourceMissing(source); });
    return std::make_unique<HeldCopy>(*this, std::move(made), std::move(source), std::move(target));
}

std::optional<qint64> HeldFolderCopies::sourceLength(const QString& name) {
    struct stat source {};
    if (::fstatat(sourceFolder_.get(), names::toNative(name).constData(), &source, 0) != 0 ||
        !S_ISREG(source.st_mode))
        return std::nullopt;
    return static_cast<qint64>(source.st_size);
}

// Measured on the held folder itself, which may lie on another file system than its drive's root.
std::optional<TargetRoom> HeldFolderCopies::targetRoom() {
    struct statvfs fs {};
    if (::fstatvfs(target_.folder.get(), &fs) != 0 || fs.f_blocks == 0)
        return std::nullopt;
    const auto unit = static_cast<qint64>(fs.f_frsize > 0 ? fs.f_frsize : fs.f_bsize);
    if (unit <= 0)
        return std::nullopt;
    return TargetRoom{static_cast<qint64>(fs.f_bavail) * unit, unit};
}

} // namespace host
