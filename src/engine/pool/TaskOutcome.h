#pragma once

#include "host/HostError.h"

#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

namespace engine {

// What a task of the pool made, or what ended it, for the walking thread to take up. An error crosses
// as a copy, never as the thrown object itself, which the task's thread lets go.
template <typename Made> struct TaskOutcome {
    Made made{};
    std::optional<host::HostError> error;
    bool outOfMemory = false;
    std::optional<std::string> fault; // what an unforeseen exception said

    template <typename Work> static TaskOutcome of(Work&& work) {
        TaskOutcome outcome;
        try {
            outcome.made = std::forward<Work>(work)();
        } catch (const host::HostError& error) {
            outcome.error = error;
        } catch (const std::bad_alloc&) {
            outcome.outOfMemory = true;
        } catch (const std::exception& unforeseen) {
            outcome.noteFault(unforeseen.what());
        } catch (...) {
            outcome.noteFault("an exception of unknown type");
        }
        return outcome;
    }

    bool failed() const { return error || outOfMemory || fault; }
    // Takes up what ended another task, to be raised where this one is taken.
    template <typename Other> void failAs(const TaskOutcome<Other>& other) {
        error = other.error;
        outOfMemory = other.outOfMemory;
        fault = other.fault;
    }

    // What was made; raises, on the taking thread, what ended the task.
    Made take() && {
        if (error)
            throw *error;
        if (outOfMemory)
            throw std::bad_alloc();
        if (fault)
            throw std::runtime_error(*fault);
        return std::move(made);
    }

private:
    // The text is kept where there is memory for it.
    void noteFault(const char* what) {
        try {
            fault = what;
        } catch (const std::bad_alloc&) {
            outOfMemory = true;
        }
    }
};

} // namespace engine
