// SPDX-License-Identifier: MIT
#include "chooser/not_completed_screen.h"

namespace chooser {

namespace {
// Draws the two bright lines of the refusal and a dimmer prompt, sounds the tone, waits for one
// key and restarts the menu, so control never returns to the caller.
constexpr std::string_view kNotCompleted = "  Test has not been completed (or has been erased).";
constexpr std::string_view kNoReport = "You cannot generate a report for an incomplete test.";
constexpr std::string_view kReturn = "Press any key to return to menu...";
}  // namespace

void showNotCompletedScreen(ChooserState& state) {
    Console& c = state.console;
    c.clearScreen();
    c.playTone(145, 5);
    c.moveCursor(10, 18);
    c.setColour(15);
    c.writeLine(kNotCompleted);
    c.moveCursor(12, 17);
    c.writeLine(kNoReport);
    c.setColour(7);
    // Leaves the cursor right behind the prompt, with no line end.
    c.writeAt(14, 25, kReturn);
    c.waitKey();
    c.restartProgram();
}

}  // namespace chooser
