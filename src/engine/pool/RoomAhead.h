#pragma once

#include "host/FileSystem.h"

#include <QtGlobal>

#include <deque>
#include <optional>

namespace engine {

// The room on the target that the copies under way hold, those of one folder or of all the folders of a
// tree, so that a copy begun ahead of its turn never takes the room of a file before it in the list: the
// drive fills in list order, as with one thread, and "Schijf vol" comes at the first file that does not
// fit. Copies are taken in list order, each under a key that grows with it (in a tree, the folder's
// place in the walk before the file's place in its folder).
// A copy holds its length in the drive's blocks and a little more for what the file system keeps of it
// (its entry, the map of its blocks), from the moment it is begun until it has its name or is given up,
// against the room the drive last said it had less what the copies then under way held. Nothing comes
// back before the drive is asked again: a copy that took less than it held, and the earlier version of a
// file that a copy replaces, which gives its room back only once the copy has its name, count only as
// the drive counts them. The drive is asked when a copy would not fit and one under way has had its name
// since, so a drive with room to spare is asked at most once a folder or a tree. Copies under way also hold
// no more bytes together than a fixed budget, whatever room the drive has. Used by the walking thread alone.
class RoomAhead {
public:
    // How a copy is begun: ahead of its turn only where it fits, or at its turn whatever the room, as one
    // thread begins it.
    enum class Begin { WhereItFits, AtItsTurn };

    // Whether the copy under key, of length bytes (none where unknown), may be begun beside those under
    // way; where it may, it holds its room until letGoBefore passes it. drive: the copies of its folder,
    // asked for the room where it must be measured.
    bool take(qint64 key, std::optional<qint64> length, Begin how, host::FolderCopies& drive);
    // The copies under the keys before key have their names or were given up: their room is let go.
    void letGoBefore(qint64 key);

private:
    struct Held {
        qint64 key = 0;
        std::optional<qint64> length;
    };
    bool fits(qint64 length, host::FolderCopies& drive);
    void measure(host::FolderCopies& drive);
    qint64 roomFor(const Held& held) const;

    std::deque<Held> held_; // in list order
    qint64 heldBytes_ = 0;
    int heldUnknown_ = 0; // copies of a length unknown: nothing is begun beside them
    bool asked_ = false;  // the drive was asked at least once
    std::optional<host::TargetRoom> measured_;
    qint64 left_ = 0; // the room that copies not yet begun may take, as last reckoned
    bool letGoSinceAsked_ = false;
};

} // namespace engine
