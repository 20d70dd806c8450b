#pragma once

#include "engine/CopyRequest.h"
#include "host/HostError.h"

#include <cerrno>
#include <new>
#include <utility>

namespace engine {

// Runs work; a host error or a lack of memory that ends it goes into result as its number and the path
// it concerns, instead of reaching the caller. Anything else is a fault of the program, not of a file,
// and goes on to the caller: as an error number it would send the user looking for a bad drive.
template <typename Work> void captureError(CopyResult& result, Work&& work) {
    try {
        std::forward<Work>(work)();
    } catch (const host::HostError& error) {
        result.errorNumber = error.number();
        result.errorPath = error.path();
        result.errorDetail = error.detail();
    } catch (const std::bad_alloc&) {
        result.errorNumber = host::errorNumberForErrno(ENOMEM);
        result.errorPath.clear();
        result.errorDetail.clear();
    }
}

} // namespace engine
