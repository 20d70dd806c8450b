#pragma once

#include <functional>
#include <utility>

namespace testing {

// Undoes a change to the process or the drives (a umask, a mode, a mount) when it goes out of scope,
// also when a check fails.
class UndoAtTheEnd {
public:
    explicit UndoAtTheEnd(std::function<void()> undo)
        : undo_(std::move(undo)) {}
    ~UndoAtTheEnd() { undo_(); }
    UndoAtTheEnd(const UndoAtTheEnd&) = delete;
    UndoAtTheEnd& operator=(const UndoAtTheEnd&) = delete;

private:
    std::function<void()> undo_;
};

} // namespace testing
