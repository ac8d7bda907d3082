// SPDX-License-Identifier: MIT
#include "engine/test_shell.h"

#include <string>

#include "common/item_screen.h"
#include "console/files.h"
#include "engine/locations.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

// Beside the installation parameters, not under the data path prefix.
constexpr const char* kShellFile = "TSTSHLL.1";

}  // namespace

// Draws from the back forward: the file's text goes down first, and the labels are written over it
// afterwards.
void drawTestShell(RunState& state) {
    Console& console = state.console;
    // Clearing the screen and opening the file both belong to the body given to withRetry, so if
    // the body runs again it starts from an empty screen and row 1 instead of adding to a
    // half-drawn frame.
    proctor::withRetry(state.errorHandler, location::kDrawTestShell, [&] {
        console.clearScreen();
        console.setColour(7);
        proctor::TextReader shell(kShellFile);
        // An empty file draws no row, and the labels below are still written.
        for (int row = 1; !shell.atEnd(); ++row) {
            const std::string line = shell.readLine();
            console.writeAt(row, 1, line);
        }
        shell.close();
        console.setColour(item_screen::kLabelColour);
        item_screen::writeLabel(console, item_screen::kModeLabel);
        item_screen::writeLabel(console, item_screen::kItemLabel);
        item_screen::writeLabel(console, item_screen::kClockLabel);
        // Leaves the value colour set for whatever is written next.
        console.setColour(item_screen::kValueColour);
    });
}

// Adds to what is already on the screen without clearing it, so a drawn shell stays in place
// around these labels.
void drawRightPanel(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kRightPanel, [&] {
        console.setColour(item_screen::kLabelColour);
        item_screen::writeLabel(console, item_screen::kTestLabel);
        item_screen::writeLabel(console, item_screen::kSectionLabel);
        item_screen::writeLabel(console, item_screen::kSoundLabel);
        console.setColour(item_screen::kValueColour);
        item_screen::writeAt(console, item_screen::kSoundState, item_screen::kSoundOn);
    });
}

}  // namespace examrun
