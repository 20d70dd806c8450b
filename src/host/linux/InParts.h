#pragma once

#include <functional>

namespace host {

// Long work on a large folder, in parts: betweenParts runs after every so many steps, or after a part
// that the work marks itself, so that the window can turn its event loop meanwhile.
class InParts {
public:
    explicit InParts(const std::function<void()>& betweenParts, int stepsPerPart = 4096)
        : betweenParts_(betweenParts)
        , stepsPerPart_(stepsPerPart) {}

    bool wanted() const { return static_cast<bool>(betweenParts_); }
    void step() {
        if (betweenParts_ && ++steps_ % stepsPerPart_ == 0)
            betweenParts_();
    }
    // Steps taken together: at most one pause, and only after them.
    void stepsTaken(long steps) {
        const long partsBefore = steps_ / stepsPerPart_;
        steps_ += steps;
        if (betweenParts_ && steps_ / stepsPerPart_ != partsBefore)
            betweenParts_();
    }
    void partDone() const {
        if (betweenParts_)
            betweenParts_();
    }

private:
    const std::function<void()>& betweenParts_;
    int stepsPerPart_;
    long steps_ = 0;
};

} // namespace host
