// SPDX-License-Identifier: MIT
#include "engine/item_loop.h"

#include "common/item_screen.h"
#include "engine/answer_check.h"
#include "engine/clock.h"
#include "engine/key_loop.h"
#include "engine/present_item.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

// Takes the section's items in turn. Each pass of runItemLoop presents an item, resets its marker
// and answer fields, and waits in keyLoop until a key ends the wait; Enter leads to checkAnswer.
// In Test mode the next item follows whatever the answer, while Tutor mode gives a wrong answer a
// second attempt and then stays in review. item.state is shared with keyLoop, which reads it to
// decide whether N is accepted and whether Omit counts as a miss, so it is set before each wait.
constexpr const char* kBrowseNote =
    "   Note that the timer is not running while you browse. Press any key...  ";

// Score, marker on choice A, item number and state line of a new item.
void startItem(RunState& state) {
    Console& console = state.console;
    showScore(state);
    // Must come before drawMarker, which draws beside the selected choice.
    state.item.selectedChoice = 1;
    state.answers.itemStartSeconds = state.clock.countedSeconds;
    answerOf(state).choices = state.item.choiceCount;
    drawMarker(state);
    item_screen::moveTo(console, item_screen::kItemNumber);
    console.writeNumber(state.item.number);
    console.writeText("/");
    console.writeNumber(state.bank.index.itemCount);
    console.writeLine();
    showStateLine(state);
}

void writeClockState(RunState& state, int column, const char* text) {
    state.console.setColour(item_screen::kValueColour);
    state.console.writeAt(item_screen::kClockState.row, column, text);
}

// Tutor mode after the answer: every choice's explanation may be read
// until N or O goes on, or the section is left.
KeyLoopEnd review(RunState& state) {
    Console& console = state.console;
    for (;;) {
        writeClockState(state, item_screen::kClockState.column, item_screen::kClockOffReviewing);
        // N ends keyLoop only in this state. It is set again on each round, and showStateLine then
        // replaces the browsing note.
        state.item.state = ItemState::Reviewing;
        showStateLine(state);
        const KeyLoopEnd end = keyLoop(state);
        if (end != KeyLoopEnd::Enter) return end;
        console.setColour(15);
        item_screen::writeAt(console, item_screen::kKeyHelp, kBrowseNote);
        console.setColour(7);
        showExplanation(state);
    }
}

}  // namespace

void readyForFirstItem(RunState& state) {
    installClockHandler(state);
    state.item.number = 0;
    state.item.state = ItemState::Answering;
    state.soundOn = true;
}

SectionEnd runItemLoop(RunState& state) {
    // Test mode goes from one item to the next without redrawing the
    // header; Omit and N redraw it.
    bool drawHeader = true;
    for (;;) {
        if (drawHeader) drawHeaderValues(state);
        drawHeader = true;
        state.item.state = ItemState::Answering;
        // The number is that of the item just done: 0 before the first, so a section of two items
        // ends on the third pass.
        if (state.item.number == state.bank.index.itemCount) return SectionEnd::Completed;
        presentItem(state);
        startItem(state);
        KeyLoopEnd end = keyLoop(state);
        if (end == KeyLoopEnd::Quit) return SectionEnd::Left;
        if (end == KeyLoopEnd::Omit) {
            recordFirstAnswer(state, proctor::FirstAnswer::Omitted, false);
            continue;
        }

        const bool tutor = state.mode == Mode::Tutor;
        if (!checkAnswer(state)) {
            if (!tutor) {
                drawHeader = false;
                continue;
            }
            writeClockState(state, item_screen::kClockOffSecondAttemptColumn,
                            item_screen::kClockOffSecondAttempt);
            // From here Omit no longer counts a miss, so the Omit below goes on without recording
            // anything.
            state.item.state = ItemState::NotCounting;
            showStateLine(state);
            end = keyLoop(state);
            if (end == KeyLoopEnd::Quit) return SectionEnd::Left;
            if (end == KeyLoopEnd::Omit) continue;
            state.item.state = ItemState::Reviewing;
            // The result is not looked at: right or wrong, the second attempt leads to review.
            checkAnswer(state);
        }
        if (!tutor) {
            drawHeader = false;
            continue;
        }
        // Enter is handled inside review, so apart from Quit only Next and Omit come back, and
        // both go on to the next item.
        if (review(state) == KeyLoopEnd::Quit) return SectionEnd::Left;
    }
}

}  // namespace examrun
