#include "engine/item_loop.h"

#include "engine/answer_check.h"
#include "engine/clock.h"
#include "engine/key_loop.h"
#include "engine/locations.h"
#include "engine/present_item.h"

namespace examrun {

namespace {

constexpr const char* kBrowseNote =
    "   Note that the timer is not running while you browse. Press any key...  ";

// Score, marker on choice A, item number and state line of a new item.
void StartItem(RunState& state) {
    Console& console = state.console;
    proctor::withRetry(state.errorHandler, location::kPresentItem, [&] { ShowScore(state); });
    state.selectedChoice = 1;
    DrawMarker(state);
    ResumeClock(state);
    proctor::withRetry(state.errorHandler, location::kPresentItem, [&] {
        console.moveCursor(12, 71);
        console.writeNumber(state.currentItem);
        console.writeText("/");
        console.writeNumber(state.bank.index.itemCount);
        console.writeLine();
    });
    ResumeClock(state);
    ShowStateLine(state);
}

void writeClockState(RunState& state, int column, const char* text) {
    proctor::withRetry(state.errorHandler, location::kStateLine, [&] {
        state.console.setColour(7);
        state.console.writeAt(15, column, text);
    });
}

// Tutor mode after the answer: every choice's explanation may be read
// until N (or O) goes on.
void Review(RunState& state) {
    Console& console = state.console;
    for (;;) {
        writeClockState(state, 73, " Off ");
        state.itemState = 3;
        ShowStateLine(state);
        if (KeyLoop(state) != KeyLoopEnd::Enter) return;
        proctor::withRetry(state.errorHandler, location::kExplanation, [&] {
            console.setColour(15);
            console.writeAt(23, 2, kBrowseNote);
            console.setColour(7);
        });
        ShowExplanation(state);
    }
}

}  // namespace

void RunItemLoop(RunState& state) {
    // Test mode goes from one item to the next without redrawing the
    // header; Omit and N redraw it.
    bool drawHeader = true;
    for (;;) {
        if (drawHeader) DrawHeaderValues(state);
        drawHeader = true;
        state.itemState = 1;
        PresentItem(state);
        StartItem(state);
        if (KeyLoop(state) == KeyLoopEnd::Omit) continue;

        const bool tutor = state.testModeFlag == 0;
        if (!CheckAnswer(state)) {
            if (!tutor) {
                drawHeader = false;
                continue;
            }
            writeClockState(state, 74, "Off");
            state.itemState = 2;
            ShowStateLine(state);
            PauseClock(state);
            if (KeyLoop(state) == KeyLoopEnd::Omit) continue;
            state.itemState = 3;
            CheckAnswer(state);
        }
        if (!tutor) {
            drawHeader = false;
            continue;
        }
        Review(state);
    }
}

}  // namespace examrun
