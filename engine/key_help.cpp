// SPDX-License-Identifier: MIT
#include "engine/key_help.h"

namespace examrun {

namespace {

// The Enter glyph is characters 17 and 217. The trailing spaces wipe what
// a longer feedback message left on row 23.
constexpr const char* kAnswering =
    "       Arrows + \x11\xD9"
    " to choose, I = Info Window, O = Omit, <ESC> = Quit.   ";
constexpr const char* kNotCounting =
    "             Arrows + \x11\xD9"
    " to choose, I = Info Window, <ESC> = Quit.       ";
constexpr const char* kReviewing =
    "       Arrows + \x11\xD9"
    " to browse, I = Info Window, N = Next, <ESC> = Quit.   ";

}  // namespace

const char* keyHelpLine(ItemState itemState) {
    switch (itemState) {
        case ItemState::Answering:
            return kAnswering;
        case ItemState::NotCounting:
            return kNotCounting;
        case ItemState::Reviewing:
            return kReviewing;
    }
    return kAnswering;
}

}  // namespace examrun
