#pragma once

namespace host {

// The time of day, which the tree copy uses to bound how long it waits for a new folder.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since local midnight, with fractions.
    virtual double secondsSinceMidnight() = 0;
};

} // namespace host
