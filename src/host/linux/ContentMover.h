#pragma once

#include "host/linux/FileCopy.h"

#include <QtGlobal>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace host {

// The source ended before the length it had when the copy began.
constexpr int endedEarly = -1;

// Moves content from in to out in slices: in the kernel where it can, by reading and writing where it
// cannot. A range [from, end) is moved at the same offsets; otherwise everything from the descriptors'
// own positions up to the real end of the source, whatever its length said.
// A slice is sized by the time it takes, up to the seams' size: the window turns only between slices,
// and a disk busy writing back can make 8 MiB take a tenth of a second.
class ContentMover {
public:
    // kernelCopy: whether to try the kernel's copy first; false where it was refused between the same
    // two devices before.
    ContentMover(int in, int out, const CopySeams& seams, const std::function<void()>& betweenSlices,
                 bool kernelCopy = true)
        : in_(in)
        , out_(out)
        , seams_(seams)
        , betweenSlices_(betweenSlices)
        , smallestSlice_(qMin(seams.sliceBytes, smallestSliceBytes))
        , sliceBytes_(qMin(seams.sliceBytes, firstSliceBytes))
        , kernelCopy_(kernelCopy) {}

    qint64 moved() const { return moved_; }
    // Whether the last failure was the source's: it could not be read.
    bool readFailed() const { return readFailed_; }
    // Whether the kernel's copy answered that it is not offered between these two file systems, so
    // the copies after this one need not ask again.
    bool kernelCopyRefused() const { return kernelCopyRefused_; }
    // For a look at the source's layout that failed: the source's failure err.
    int sourceFailed(int err) {
        readFailed_ = true;
        return err;
    }

    // Everything up to length; with no length known (0), up to the real end.
    int moveAll(qint64 length);

    int moveRange(off_t from, off_t end);

private:
    // Moves up to wanted bytes; 0 at the real end, -1 with errno on failure.
    ssize_t slice(off_t* at, qint64 wanted);

    static qint64 monotonicNs();

    // Halves the slice when a whole one took longer than a few milliseconds, doubles it when it was quick.
    void fitSlice(ssize_t moved, qint64 tookNs);

    ssize_t counted(ssize_t n);

    static constexpr qint64 bufferBytes = qint64(1) << 17;
    static constexpr qint64 smallestSliceBytes = qint64(1) << 17;
    static constexpr qint64 firstSliceBytes = qint64(1) << 20;
    int in_;
    int out_;
    const CopySeams& seams_;
    const std::function<void()>& betweenSlices_;
    const qint64 smallestSlice_;
    qint64 sliceBytes_;
    bool kernelCopy_;
    bool kernelCopyRefused_ = false;
    bool readFailed_ = false;
    qint64 moved_ = 0;
    std::unique_ptr<char[]> buffer_;
};

// Copies only the parts of a sparse file that hold data; the holes stay holes in the copy.
int copySparse(int in, off_t size, ContentMover& mover);

} // namespace host
