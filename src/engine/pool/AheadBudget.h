#pragma once

#include "engine/pool/RoomAhead.h"

#include <QtGlobal>

#include <algorithm>

namespace engine {

// How many copies the folders of one tree copy may have begun ahead of their turn, all together: each
// holds its source and its draft open until it is named or dropped; and the room on the target that
// they hold together. Used on the walking thread only.
class AheadBudget {
public:
    explicit AheadBudget(qsizetype limit)
        : limit_(limit) {}

    bool hasRoom() const { return begun_ < limit_; }
    // Whether a burst of copies would fit: the folders ahead are topped up in bursts, not file by file.
    bool hasRoomForBurst() const { return limit_ - begun_ >= std::max<qsizetype>(1, limit_ / 8); }
    void take() { ++begun_; }
    void giveBack(qsizetype count) { begun_ -= count; }
    // Taken by the folders in the walk's order: a folder ahead takes room only once every folder
    // before it has begun all its copies.
    RoomAhead& room() { return room_; }

private:
    const qsizetype limit_;
    qsizetype begun_ = 0;
    RoomAhead room_;
};

} // namespace engine
