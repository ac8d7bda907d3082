// SPDX-License-Identifier: MIT
#include "common/info_code.h"

namespace proctor::info_code {

// Gives an info code's material its two names: the label for its kind and the file that holds it.
const char* kindName(Kind kind) {
    switch (kind) {
        case Kind::Hint:
            return "Hint";
        case Kind::Table:
            return "Graph/Table";
        case Kind::Passage:
            break;
    }
    return "Passage";
}

std::string fileName(int code) {
    std::string digits = std::to_string(code);
    // Cutting the text keeps zeros: 2005 gives "005", not "5".
    if (code >= 1000) digits = digits.substr(digits.size() - 3);
    return "FP." + digits;
}

}  // namespace proctor::info_code
