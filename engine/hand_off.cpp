// SPDX-License-Identifier: MIT
#include "engine/hand_off.h"

#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kMenu = "CHOOSER";
constexpr const char* kReturning = "<ESC> pressed. Returning to menu...";
// No blanks are needed around the number, as writeNumber adds them: test 7 reads "Test # 7
// completed."
constexpr const char* kCompletedStart = "Test #";
constexpr const char* kCompletedEnd = "completed.";
constexpr const char* kOneMoment = "One moment, please...";
// Long enough to read the message (1.5 s) before the menu takes the screen.
constexpr long kCompletedPause = 15000;

// Returns only after the pause, so a caller can start the menu straight away.
void showTestCompleted(RunState& state) {
    Console& console = state.console;
    console.clearScreen();
    console.moveCursor(12, 31);
    console.writeText(kCompletedStart);
    console.writeNumber(state.testNumber);
    console.writeLine(kCompletedEnd);
    console.moveCursor(14, 31);
    console.writeLine(kOneMoment);
    console.pause(kCompletedPause);
}

}  // namespace

// Each step runs under withRetry with its own location, the number the error box reports for an
// unlisted failure. A retry repeats the whole step, so what is drawn inside it is drawn again.
void handOff(RunState& state, Leave leave) {
    Console& console = state.console;
    const proctor::ErrorHandler& handler = state.errorHandler;
    switch (leave) {
        case Leave::MenuFromModePrompt:
            proctor::withRetry(handler, location::kModePromptEscape, [&] {
                // Set inside the step, so a retry does not depend on the colour the error box left
                // behind. The screen is not cleared here: the message goes over what is showing.
                console.setColour(15);
                console.moveCursor(13, 18);
                console.writeLine(kReturning);
                console.runProgram(kMenu);
            });
            break;
        case Leave::MenuFromNotice:
            proctor::withRetry(handler, location::kNoticeEscape, [&] {
                console.clearScreen();
                console.writeAt(12, 30, kOneMoment);
                console.runProgram(kMenu);
            });
            break;
        case Leave::AllSectionsTaken:
            // Message and menu are one step here, so if the menu fails to start, a retry shows the
            // message and pauses again.
            proctor::withRetry(handler, location::kAllSectionsTaken, [&] {
                showTestCompleted(state);
                console.runProgram(kMenu);
            });
            break;
        case Leave::TestCompleted:
            // Two steps, unlike the case above: once the message has been shown, a failure to
            // start the menu repeats only the start.
            proctor::withRetry(handler, location::kCompletion, [&] { showTestCompleted(state); });
            proctor::withRetry(handler, location::kHandOff, [&] { console.runProgram(kMenu); });
            break;
        case Leave::Menu:
            // Nothing is drawn first, so the screen stays as it was until the menu takes over.
            proctor::withRetry(handler, location::kHandOff, [&] { console.runProgram(kMenu); });
            break;
        case Leave::NextSection:
            proctor::withRetry(handler, location::kHandOff, [&] { console.restartProgram(); });
            break;
    }
}

}  // namespace examrun
