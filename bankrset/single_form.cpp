// SPDX-License-Identifier: MIT
#include "bankrset/single_form.h"

#include <cmath>
#include <cstdio>

namespace bankrset {

std::string singleNumberForm(float value) {
    char digits[32];
    // Seven significant digits, trailing zeros dropped, an exponent only
    // for what seven digits cannot place.
    std::snprintf(digits, sizeof digits, "%.7G", static_cast<double>(std::fabs(value)));
    std::string text = digits;
    // A value below 1 is written without its leading zero: ".5".
    if (text.size() > 1 && text[0] == '0' && text[1] == '.') text.erase(0, 1);
    return (std::signbit(value) && value != 0 ? "-" : " ") + text + " ";
}

}  // namespace bankrset
