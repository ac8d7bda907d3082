#include "engine/key_help.h"

namespace examrun {

namespace {

// Each line, with the two-character Enter glyph, is 73 characters: the
// trailing spaces wipe what a longer feedback message left on row 23.
constexpr const char* kAnsweringStart = "       Arrows + ";
constexpr const char* kAnsweringEnd = " to choose, I = Info Window, O = Omit, <ESC> = Quit.   ";
constexpr const char* kSecondStart = "             Arrows + ";
constexpr const char* kSecondEnd = " to choose, I = Info Window, <ESC> = Quit.       ";
constexpr const char* kReviewingStart = "       Arrows + ";
constexpr const char* kReviewingEnd = " to browse, I = Info Window, N = Next, <ESC> = Quit.   ";

}  // namespace

void BuildKeyHelpLines(RunState& state) {
    state.keyHelpLines[1] = kAnsweringStart + state.enterGlyph + kAnsweringEnd;
    state.keyHelpLines[2] = kSecondStart + state.enterGlyph + kSecondEnd;
    state.keyHelpLines[3] = kReviewingStart + state.enterGlyph + kReviewingEnd;
}

}  // namespace examrun
