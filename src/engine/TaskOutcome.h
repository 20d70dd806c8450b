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
            outcome.fault = unforeseen.what();
        } catch (...) {
            outcome.fault = "an exception of unknown type";
        }
        return outcome;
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
};

} // namespace engine
