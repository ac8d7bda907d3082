// SPDX-License-Identifier: MIT
#pragma once
// Steps that can fail, run under a program's error handler. The handler
// either returns (the step is tried again) or ends the program by a
// hand-off or ProgramEnd. With no handler armed the failure goes on up. Location numbers are fixed
// per step so that a support person can find the step from a report.

#include <functional>

#include "console/failure.h"

namespace proctor {

using ErrorHandler = std::function<void(const Failure& failure, int location)>;

template <class Step>
auto withRetry(const ErrorHandler& handler, int location, Step&& step) -> decltype(step()) {
    for (;;) {
        try {
            return step();
        } catch (const Failure& failure) {
            if (!handler) throw;
            handler(failure, location);
        }
    }
}

}  // namespace proctor
