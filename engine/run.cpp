// SPDX-License-Identifier: MIT
#include "engine/run.h"

#include <string>

#include "console/files.h"
#include "engine/clock.h"
#include "engine/hand_off.h"
#include "engine/item_loop.h"
#include "engine/locations.h"
#include "engine/mode_prompt.h"
#include "engine/run_state.h"
#include "engine/save_results.h"
#include "engine/section_notice.h"
#include "engine/summary.h"
#include "engine/test_shell.h"

namespace examrun {

namespace {

// Opening, reading and closing all lie inside the retried step, so another try starts with a fresh
// reader and finds a file put in place meanwhile. Only the first number is taken.
int readFirstNumber(RunState& state, int location, const char* name) {
    return proctor::withRetry(state.errorHandler, location, [&] {
        proctor::TextReader reader(state.parms.dataFile(name));
        const int number = reader.readInteger();
        reader.close();
        return number;
    });
}

// Start-up, the items, the summary and the saving; returns where the run
// goes next.
Leave runSection(RunState& state) {
    Console& console = state.console;
    ModeAnswer answer = ModeAnswer::Again;
    while (answer == ModeAnswer::Again) {
        // Both files are read on every pass, since the redrawn prompt must show what they hold
        // now.
        state.testNumber = readFirstNumber(state, location::kReadTargetTest, "TARGET.TST");
        state.sectionNumber = readFirstNumber(state, location::kReadSectionNumber, "SECT.NUM");
        answer = modePrompt(state);
    }
    // Tested before the section count, so Esc at the prompt goes to the menu even when no section
    // is left.
    if (answer == ModeAnswer::Menu) return Leave::MenuFromModePrompt;
    // With four sections, number 4 is still taken and 5 leaves here, before the notice or any
    // other section file is opened.
    if (state.parms.sectionCount < state.sectionNumber) return Leave::AllSectionsTaken;

    resetClock(state);
    if (!showSectionNotice(state)) return Leave::MenuFromNotice;
    readyForFirstItem(state);

    console.setColour(7);
    console.showCursor(false);
    drawTestShell(state);
    drawRightPanel(state);
    state.answers.beganAt = console.backend().utcSeconds();
    const SectionEnd end = runItemLoop(state);
    // The section's time ends with its last item or the quit dialog.
    stopClock(state);
    if (end == SectionEnd::Completed) {
        console.clearScreen();
        console.setColour(7);
    }
    // The key that closes the summary is handed on, because the saving step uses it to choose
    // between the menu and the next section.
    const proctor::Key key = showSectionSummary(state);
    return saveSectionResults(state, key);
}

}  // namespace

void run(Console& console) {
    // The parameters are read before the state exists, so its error handler is not yet armed for
    // them.
    RunState state(console, proctor::readInstallationParameters());
    proctor::openTestSession(state.parms);
    console.setColour(7);
    // The argument is evaluated first: the section is over and saved before the hand-off begins.
    handOff(state, runSection(state));
}

}  // namespace examrun
