#pragma once

#include "host/Clock.h"

namespace host {

// The machine's local time of day.
class SystemClock : public Clock {
public:
    double secondsSinceMidnight() override;
};

} // namespace host
