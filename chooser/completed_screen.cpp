// SPDX-License-Identifier: MIT
#include "chooser/completed_screen.h"

namespace chooser {

namespace {
// Refuses a second run of a finished test with a tone and three lines of text, then waits for a
// key and restarts the program.
constexpr std::string_view kCompleted = "  Test has already been completed.";
constexpr std::string_view kEraseFirst = "Please erase results before taking the test again.";
constexpr std::string_view kReturn = "Press any key to return to menu...";
}  // namespace

void showAlreadyCompletedScreen(ChooserState& state) {
    Console& c = state.console;
    c.clearScreen();
    c.playTone(145, 3);
    c.setColour(15);
    // The text opens with two spaces, so its first letter lands in column 24.
    c.moveCursor(12, 22);
    c.writeLine(kCompleted);
    c.moveCursor(14, 15);
    c.writeLine(kEraseFirst);
    c.moveCursor(17, 23);
    c.setColour(7);
    c.writeLine(kReturn);
    c.waitKey();
    c.restartProgram();
}

}  // namespace chooser
