#include "engine/mode_prompt.h"

#include "console/keys.h"
#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kQuestionStart = "Take test section #";
constexpr const char* kQuestionEnd = "in which mode?";
constexpr const char* kTestChoice = "1) Test Mode";
constexpr const char* kTutorChoice = "2) Tutor Mode";
constexpr const char* kPrompt = "Press (1) or (2) to choose: ";
constexpr const char* kModeSuffix = " Mode";
constexpr const char* kReturning = "<ESC> pressed. Returning to menu...";

void chooseMode(RunState& state, const char* name, int testModeFlag) {
    Console& console = state.console;
    console.setColour(15);
    state.modeName = name;
    state.testModeFlag = testModeFlag;
    console.writeText(state.modeName + kModeSuffix);
}

}  // namespace

bool ModePrompt(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kModePrompt, [&] {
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
        chooseMode(state, "Test", 1);
        return true;
    }
    if (key == '2') {
        chooseMode(state, "Tutor", 0);
        return true;
    }
    if (key == proctor::keys::kEsc) {
        proctor::withRetry(state.errorHandler, location::kModePromptEscape, [&] {
            console.setColour(15);
            console.moveCursor(13, 18);
            console.writeLine(kReturning);
            console.runProgram("CHOOSER");
        });
    }
    return false;
}

}  // namespace examrun
