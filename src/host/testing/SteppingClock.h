#pragma once

#include "host/Clock.h"

namespace host {

// A clock that moves on by a fixed step at every reading, and round past midnight, so that a wait
// bounded by time ends after a known number of readings.
class SteppingClock : public Clock {
public:
    double now = 1000;
    double step = 0.25;

    double secondsSinceMidnight() override {
        now += step;
        if (now >= secondsPerDay)
            now -= secondsPerDay;
        return now;
    }

private:
    static constexpr double secondsPerDay = 86400;
};

} // namespace host
