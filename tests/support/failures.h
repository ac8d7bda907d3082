// SPDX-License-Identifier: MIT
#pragma once
// The failure number a step throws, for tables of failing cases.

#include <functional>

namespace proctor::testing {

// The number of the Failure that `action` throws, or 0 when it throws none.
int failureOf(const std::function<void()>& action);

}  // namespace proctor::testing
