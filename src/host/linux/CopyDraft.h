#pragma once

#include "host/linux/Fd.h"
#include "host/linux/FileCopy.h"

#include <QByteArray>

#include <sys/types.h>

namespace host {

// Where the copy is written until it takes the target's name.
class CopyDraft {
public:
    CopyDraft(int folder, const QByteArray& name, mode_t mode, const TargetWrites& target,
              const CopySeams& seams)
        : folder_(folder)
        , name_(name)
        , mode_(mode)
        , target_(target)
        , seams_(seams) {}
    ~CopyDraft();
    CopyDraft(const CopyDraft&) = delete;
    CopyDraft& operator=(const CopyDraft&) = delete;

    int fd() const { return out_.get(); }
    bool named() const { return !unnamed_; }

    int create(TemporaryFiles temporaries);

    // Gives the finished copy the target's name.
    int publish();

    // Where the earlier file went when neither the naming nor its way back succeeded; empty otherwise.
    const QByteArray& leftAside() const { return leftAside_; }

private:
    // A read-only target is not replaced, also not for root; a link in its place is replaced itself.
    int refusesReplacement() const;

    // A second descriptor of the draft, held as running, that outlives the closing of the first; none
    // where it cannot be had (the draft then goes unheld for the instant of its renaming, as before).
    Fd holdOpenAgain() const;

    // Where renaming over a file removes that file first and renames after, a failed renaming would
    // leave neither version: the earlier file is moved aside first and removed only once the copy has
    // its name, and put back where the naming fails.
    int renameKeepingEarlier();

    // Gives the unnamed file a name; EEXIST when the name is taken.
    int linkUnnamed(const QByteArray& name) const;

    int linkUnderTemporaryName();

    int closeOut();

    int folder_;
    QByteArray name_;
    mode_t mode_;
    const TargetWrites target_;
    const CopySeams& seams_;
    Fd out_;
    bool unnamed_ = false;
    QByteArray temporary_;
    QByteArray leftAside_;
};

} // namespace host
