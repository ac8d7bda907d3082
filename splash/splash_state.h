// SPDX-License-Identifier: MIT
#pragma once
// SPLASH's record: the two screens it shows, each a table of 25 lines.

#include <array>
#include <string>

namespace splash {

// The lines of one text screen; lines beyond the table's 25 are not read.
struct TextTable {
    static constexpr int kMaxLines = 25;
    std::array<std::string, kMaxLines> lines;
    int count = 0;
};

struct SplashState {
    TextTable logo;
    TextTable notice;  // COPYRITE
};

}  // namespace splash
