// SPDX-License-Identifier: MIT
#include "engine/mode_prompt.h"

#include "console/keys.h"
#include "engine/locations.h"

namespace examrun {

namespace {

// Asks for the mode of the coming section and turns a single key into a ModeAnswer. Drawing is a
// step under the error handler, while the key is read after it, so a retry repeats the drawing
// only. Keys other than 1 and 2 leave state.mode unchanged.
constexpr const char* kQuestionStart = "Take test section #";
constexpr const char* kQuestionEnd = "in which mode?";
constexpr const char* kTestChoice = "1) Test Mode";
constexpr const char* kTutorChoice = "2) Tutor Mode";
constexpr const char* kPrompt = "Press (1) or (2) to choose: ";
constexpr const char* kModeSuffix = " Mode";

// Writes at the cursor, which the prompt left just after its text, so the choice appears as the
// answer to it.
void chooseMode(RunState& state, Mode mode) {
    Console& console = state.console;
    console.setColour(15);
    state.mode = mode;
    console.writeText(modeName(state.mode) + std::string(kModeSuffix));
}

}  // namespace

ModeAnswer modePrompt(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kModePrompt, [&] {
        // Clearing belongs to the step, so a retry does not draw over a half-written screen.
        console.clearScreen();
        console.writeAt(5, 17, kQuestionStart);
        console.writeNumber(state.sectionNumber);
        console.writeText(kQuestionEnd);
        console.writeAt(8, 31, kTestChoice);
        console.writeAt(10, 31, kTutorChoice);
        console.showCursor(true);
        console.writeAt(13, 18, kPrompt);
    });
    const proctor::Key key = console.waitKey();
    if (key == '1') {
        chooseMode(state, Mode::Test);
        return ModeAnswer::Chosen;
    }
    if (key == '2') {
        chooseMode(state, Mode::Tutor);
        return ModeAnswer::Chosen;
    }
    if (key == proctor::keys::kEsc) return ModeAnswer::Menu;
    return ModeAnswer::Again;
}

}  // namespace examrun
