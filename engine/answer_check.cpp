// SPDX-License-Identifier: MIT
#include "engine/answer_check.h"

#include <algorithm>
#include <string>

#include "common/item_screen.h"
#include "console/failure.h"
#include "engine/clock.h"
#include "engine/locations.h"
#include "engine/message_windows.h"
#include "engine/present_item.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

// The trailing spaces wipe the rest of the key-help line.
constexpr const char* kCorrectStart = " Correct!   ";
constexpr const char* kCorrectEnd = " is the right answer. Press any key to go on...             ";
constexpr const char* kSorryStart = "Sorry, ";
constexpr const char* kSorryEnd =
    " is not the correct answer.   Press any key to continue...       ";
constexpr const char* kSecondMissStart = "No. ";
constexpr const char* kSecondMissMiddle = " is incorrect. ";
constexpr const char* kSecondMissEnd = " is the correct answer. Press a key to continue...";
// A line that is exactly this ends an explanation and is not shown.
constexpr const char* kExplanationEnd = "$";
// Line 0 of an explanation is always empty; line 1 stands on row 15.
constexpr int kExplanationRow = 14;
constexpr int kExplanationColumn = 3;
constexpr int kLetterColumn = item_screen::kChoiceColumn;

// The category comes from the section's data, so it is checked before it is used as an index. The
// failure is thrown before the caller's increment, so a retry in checkAnswer cannot count one miss
// twice.
int& categoryMissed(RunState& state, int category) {
    if (category < 0 || category >= static_cast<int>(state.tallies.categoryMissed.size())) {
        throw proctor::Failure(proctor::err::kSubscript);
    }
    return state.tallies.categoryMissed[static_cast<size_t>(category)];
}

// Leaves the colour at 7, whatever it was before. With lineEnd the letter goes out through
// writeLine, which also ends the line.
void writeBrightLetter(RunState& state, int row, char letter, bool lineEnd) {
    Console& console = state.console;
    console.setColour(15);
    console.moveCursor(row, kLetterColumn);
    if (lineEnd) {
        console.writeLine(std::string(1, letter));
    } else {
        console.writeText(std::string(1, letter));
    }
    console.setColour(7);
}

}  // namespace

// Items are numbered from 1 and slot 0 is refused: with four slots, only 1 to 3 are valid.
proctor::ItemAnswer& answerOf(RunState& state) {
    const auto number = static_cast<size_t>(state.item.number);
    if (state.item.number < 1 || number >= state.answers.items.size())
        throw proctor::Failure(proctor::err::kSubscript);
    return state.answers.items[number];
}

void recordFirstAnswer(RunState& state, proctor::FirstAnswer first, bool right) {
    proctor::ItemAnswer& answer = answerOf(state);
    answer.first = first;
    // Without a chosen answer the selection is only where the marker happens to stand, so 0 is
    // stored instead.
    answer.choice = first == proctor::FirstAnswer::Chosen ? state.item.selectedChoice : 0;
    answer.right = right;
    // The clock's count runs on across items, so the count at the item's start is taken off: 52
    // now and 40 at the start give 12 seconds. A negative difference is stored as 0.
    answer.seconds = std::max(0L, state.clock.countedSeconds - state.answers.itemStartSeconds);
}

bool checkAnswer(RunState& state) {
    const proctor::SectionItem& item = currentItem(state);
    const bool right = item.answerKey == state.item.selectedChoice;
    // The first attempt is recorded before any feedback, so the time and choice are those of the
    // moment of answering.
    if (state.item.state == ItemState::Answering) {
        recordFirstAnswer(state, proctor::FirstAnswer::Chosen, right);
    } else {
        // A further attempt overwrites this, so the latest one is kept.
        answerOf(state).secondTry = state.item.selectedChoice;
    }
    if (state.item.state != ItemState::Answering) {
        right ? answerCorrect(state) : answerWrong(state);
        return right;
    }
    if (right) {
        // Raised before answerCorrect, because that draws the score and would otherwise show it
        // one answer behind.
        state.tallies.correctFirstTry += 1;
        state.tallies.attempted += 1;
        answerCorrect(state);
    } else {
        proctor::withRetry(state.errorHandler, location::kAnswerCheck,
                           [&] { categoryMissed(state, item.category) += 1; });
        // Neither the error tone nor the explanation is the item's time.
        ClockPause judged(state);
        answerWrong(state);
        state.tallies.attempted += 1;
    }
    return right;
}

void answerCorrect(RunState& state) {
    Console& console = state.console;
    const char letter = choiceLetter(state.item.selectedChoice);
    // Drawn before the mode is looked at, since in Test mode the score is the only feedback.
    showScore(state);
    if (state.mode == Mode::Test) return;

    // A tick counts only in the Answering state, so from here on no second is added, even before
    // the explanation pauses the clock.
    state.item.state = ItemState::NotCounting;
    if (state.soundOn) console.beep();
    // Kept outside the retried block because the letter is written at this row again once the
    // explanation window has closed.
    int row = 0;
    proctor::withRetry(state.errorHandler, location::kAnswerCheck, [&] {
        showScore(state);
        console.setColour(15);
        item_screen::writeAt(console, item_screen::kFeedback,
                             kCorrectStart + std::string(1, letter) + kCorrectEnd);
        console.setColour(7);
        row = choiceRow(state, currentItem(state).answerKey);
        writeBrightLetter(state, row, letter, false);
    });
    showExplanation(state);
    // The row was found on the screen above.
    writeBrightLetter(state, row, letter, true);
}

void answerWrong(RunState& state) {
    Console& console = state.console;
    const proctor::SectionItem& item = currentItem(state);
    state.tallies.missed[static_cast<size_t>(state.item.number)] = true;
    if (state.mode == Mode::Test) return;

    if (state.soundOn) playErrorTone(state);
    const std::string chosen(1, choiceLetter(state.item.selectedChoice));
    const std::string right(1, choiceLetter(item.answerKey));
    proctor::withRetry(state.errorHandler, location::kAnswerCheck, [&] {
        console.setColour(15);
        // The state alone tells a second miss from a first, so it must already be Reviewing when
        // the second answer is judged. A first miss withholds the right letter because the item
        // can still be tried again; a second miss with C against key D reads "No. C is incorrect.
        // D is the correct answer."
        if (state.item.state == ItemState::Reviewing) {
            item_screen::writeAt(
                console, item_screen::kFeedback,
                kSecondMissStart + chosen + kSecondMissMiddle + right + kSecondMissEnd);
        } else {
            item_screen::writeAt(console, item_screen::kFeedback, kSorryStart + chosen + kSorryEnd);
        }
        console.setColour(7);
        if (state.item.state == ItemState::Reviewing) {
            writeBrightLetter(state, choiceRow(state, item.answerKey), right[0], false);
        }
    });
    showExplanation(state);
}

void showExplanation(RunState& state) {
    Console& console = state.console;
    // Declared before the window, so it is destroyed after it: the clock can run again only once
    // the window has been taken down.
    ClockPause reading(state);
    MessageWindow window(state);
    proctor::withRetry(state.errorHandler, location::kExplanation, [&] {
        const proctor::SectionItem& item = currentItem(state);
        const proctor::LineList lines = item.explanation(state.item.selectedChoice);
        console.setColour(15);
        int row = kExplanationRow;
        console.moveCursor(row, kExplanationColumn);
        console.writeLine();
        for (const std::string_view line : lines) {
            // An explanation that starts with the end mark leaves the window empty, and the key is
            // still awaited.
            if (line == kExplanationEnd) break;
            console.moveCursor(++row, kExplanationColumn);
            console.writeLine(line);
        }
        console.setColour(7);
    });
    // Outside the retried block, so a retry draws the text again without asking for a second key.
    console.waitKey();
}

}  // namespace examrun
