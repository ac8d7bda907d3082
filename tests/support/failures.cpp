// SPDX-License-Identifier: MIT
#include "tests/support/failures.h"

#include "console/failure.h"

namespace proctor::testing {

// Runs the action and turns a thrown Failure into its number; other exceptions pass through to the
// caller.
int failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const Failure& failure) {
        return failure.number();
    }
    return 0;
}

}  // namespace proctor::testing
