/*
 * Sets up one run of the engine and takes it as far as the item loop. The run state lives on the
 * stack of run, and the helpers share it for the console, the parameters and the error handler.
 * The parameters are read first because they give the data file names, and the handler is armed
 * before the hand-off files are read because those reads retry through it. A section number past
 * the last section leads to the completion message and the menu. Otherwise the clock, the notice
 * and the item screen follow in that order.
 */
#include "engine/startup.h"

#include <string>

#include "console/files.h"
#include "engine/clock.h"
#include "engine/error_handler.h"
#include "engine/item_loop.h"
#include "engine/key_help.h"
#include "engine/locations.h"
#include "engine/message_windows.h"
#include "engine/mode_prompt.h"
#include "engine/run_state.h"
#include "engine/section_notice.h"
#include "engine/test_shell.h"
#include "engine/window/window_layer.h"

namespace examrun {

namespace {

constexpr const char* kEnterGlyph = "\x11\xD9";
constexpr const char* kArrowMarker = "-\x10";
constexpr const char* kCompletedStart = "Test #";
constexpr const char* kCompletedEnd = "completed.";
constexpr const char* kOneMoment = "One moment, please...";
// Long enough to read the message (1.5 s) before the menu takes the screen.
constexpr long kCompletedPause = 15000;

// The clock handler refers to the run's state: it must not outlive it.
class TickHandlerGuard {
  public:
    explicit TickHandlerGuard(Console& console) : console_(console) {}
    ~TickHandlerGuard() { console_.removeTickHandler(); }
    // A copy would take the tick handler away when it was destroyed, while the run still needed
    // it.
    TickHandlerGuard(const TickHandlerGuard&) = delete;
    TickHandlerGuard& operator=(const TickHandlerGuard&) = delete;

  private:
    Console& console_;
};

// Opens the file anew on each try and passes the number out through withRetry.
int readFirstNumber(RunState& state, int location, const char* name) {
    return proctor::withRetry(state.errorHandler, location, [&] {
        proctor::TextReader reader(state.parms.dataFile(name));
        const int number = reader.readInteger();
        reader.close();
        return number;
    });
}

void ShowAllSectionsTaken(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kAllSectionsTaken, [&] {
        console.clearScreen();
        console.moveCursor(12, 31);
        console.writeText(kCompletedStart);
        // The number is written with a blank on both sides, which gives "Test # 7 completed."
        // without blanks in the two texts.
        console.writeNumber(state.testNumber);
        console.writeLine(kCompletedEnd);
        console.moveCursor(14, 31);
        console.writeLine(kOneMoment);
        console.pause(kCompletedPause);
        console.runProgram("chooser");
    });
}

void DrawRightPanel(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kRightPanel, [&] {
        console.setColour(15);
        console.writeAt(2, 4, "TEST #");
        console.writeAt(2, 16, "SECTION #");
        console.setColour(7);
        console.setColour(15);
        console.writeAt(19, 73, "SOUND");
        console.setColour(7);
        console.writeAt(20, 74, "On");
    });
}

}  // namespace

void run(Console& console) {
    RunState state(console);
    state.parms = proctor::readInstallationParameters();
    ScreenWindows windows(console);
    state.windows = &windows.layer;
    ArmErrorHandler(state);
    console.setColour(7);
    FillWindowParameters(state);
    state.enterGlyph = kEnterGlyph;
    state.arrowMarker = kArrowMarker;

    // Both files are read again each time the mode prompt returns false.
    do {
        state.testNumber = readFirstNumber(state, location::kReadTargetTest, "TARGET.TST");
        state.sectionNumber = readFirstNumber(state, location::kReadSectionNumber, "SECT.NUM");
    } while (!ModePrompt(state));

    // Finishing section 5 of 5 stores 6, and 5 < 6 means that no section is left to give.
    if (state.parms.sectionCount < state.sectionNumber) {
        ShowAllSectionsTaken(state);  // hands off to the menu
        return;
    }

    ResetClock(state);
    ShowSectionNotice(state);
    BuildKeyHelpLines(state);
    // Declared after the state, so it is destroyed before it, also when an exception ends the run.
    TickHandlerGuard tickGuard(console);
    InstallClockHandler(state);
    state.currentItem = 0;
    PauseClock(state);
    state.itemState = 1;
    state.soundFlag = 1;

    console.setColour(7);
    console.showCursor(false);
    DrawTestShell(state);
    DrawRightPanel(state);
    RunItemLoop(state);
}

}  // namespace examrun
