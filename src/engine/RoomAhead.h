#pragma once

#include "host/FileSystem.h"

#include <QtGlobal>

#include <deque>
#include <optional>

namespace engine {

// The room on the target that the copies of one folder under way hold, so that a copy begun ahead of
// its turn never takes the room of a file before it in the list: the drive fills in list order, as with
// one thread, and "Schijf vol" comes at the first file that does not fit.
// A copy holds its length in the drive's blocks and a little more for what the file system keeps of it
// (its entry, the map of its blocks), from the moment it is begun until it has its name or is given up,
// against the room the drive last said it had less what the copies then under way held. Nothing comes
// back before the drive is asked again: a copy that took less than it held, and the earlier version of a
// file that a copy replaces, which gives its room back only once the copy has its name, count only as
// the drive counts them. The drive is asked when a copy would not fit and one under way has had its name
// since, so a drive with room to spare is asked at most once per folder. Copies under way also hold no more
// bytes together than a fixed budget, whatever room the drive has. Used by the walking thread alone.
class RoomAhead {
public:
    explicit RoomAhead(host::FolderCopies& copies);

    // How a copy is begun: ahead of its turn only where it fits, or at its turn whatever the room, as one
    // thread begins it.
    enum class Begin { WhereItFits, AtItsTurn };

    // Whether the copy of file index, of length bytes (none where unknown), may be begun beside those
    // under way; where it may, it holds its room until letGoBefore passes it. Files are taken in list
    // order.
    bool take(qsizetype index, std::optional<qint64> length, Begin how);
    // The copies of the files before index have their names or were given up: their room is let go.
    void letGoBefore(qsizetype index);

private:
    struct Held {
        qsizetype index = 0;
        std::optional<qint64> length;
    };
    bool fits(qint64 length);
    void measure();
    qint64 roomFor(const Held& held) const;

    host::FolderCopies& copies_;
    std::deque<Held> held_; // in list order
    qint64 heldBytes_ = 0;
    int heldUnknown_ = 0; // copies of a length unknown: nothing is begun beside them
    bool asked_ = false;  // the drive was asked at least once
    std::optional<host::TargetRoom> measured_;
    qint64 left_ = 0; // the room that copies not yet begun may take, as last reckoned
    bool letGoSinceAsked_ = false;
};

} // namespace engine
