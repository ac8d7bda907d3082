// SPDX-License-Identifier: MIT
#pragma once
// What a check found, as the tool prints it: the tests compare it whole.

#include <sstream>
#include <string>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

inline std::string messages(const Diagnostics& diagnostics) {
    std::ostringstream out;
    diagnostics.print(out);
    return out.str();
}

}  // namespace itembank
