#include "engine/pool/RoomAhead.h"

namespace engine {

namespace {

// The bytes the copies under way hold at most together, the file whose turn it is included:
// a few large files at once keep the disk as busy as many, and a Stop or an error throws away no more.
constexpr qint64 bytesUnderWayAtMost = qint64(256) << 20;

// For every this many blocks of content a file system may keep one of its own: ext2 and ext3 keep one in
// 1,024 for the map of a file's blocks.
constexpr qint64 blocksPerMapBlock = 256;

} // namespace

bool RoomAhead::take(qint64 key, std::optional<qint64> length, Begin how, host::FolderCopies& drive) {
    if (how == Begin::WhereItFits && (!length || !fits(*length, drive)))
        return false;
    const Held held{key, length};
    held_.push_back(held);
    if (length)
        heldBytes_ += *length;
    else
        ++heldUnknown_;
    if (measured_)
        left_ -= roomFor(held);
    return true;
}

void RoomAhead::letGoBefore(qint64 key) {
    while (!held_.empty() && held_.front().key < key) {
        const Held& held = held_.front();
        if (held.length)
            heldBytes_ -= *held.length;
        else
            --heldUnknown_;
        held_.pop_front();
        // Its room stays counted as taken until the drive says what it really took.
        letGoSinceAsked_ = true;
    }
}

bool RoomAhead::fits(qint64 length, host::FolderCopies& drive) {
    if (heldUnknown_ > 0 || heldBytes_ + length > bytesUnderWayAtMost)
        return false;
    const Held candidate{0, length};
    if (!asked_ || (measured_ && letGoSinceAsked_ && roomFor(candidate) > left_))
        measure(drive);
    // A drive that cannot be measured gets no copies ahead: each is made at its turn.
    return measured_ && roomFor(candidate) <= left_;
}

void RoomAhead::measure(host::FolderCopies& drive) {
    asked_ = true;
    letGoSinceAsked_ = false;
    measured_ = drive.targetRoom();
    if (!measured_)
        return;
    // What the copies under way wrote is gone from the room already; the rest of it is still theirs.
    left_ = measured_->availableBytes;
    for (const Held& held : held_)
        left_ -= roomFor(held);
}

qint64 RoomAhead::roomFor(const Held& held) const {
    // A copy of unknown length holds back every copy after it instead.
    if (!held.length)
        return 0;
    const qint64 unit = measured_->blockBytes;
    const qint64 blocks = (*held.length + unit - 1) / unit;
    // The content, a block for the file's entry (a folder grows by a whole block, a cluster on FAT), and
    // the blocks of its map.
    return (blocks + 1 + (blocks + blocksPerMapBlock - 1) / blocksPerMapBlock) * unit;
}

} // namespace engine
