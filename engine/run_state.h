// SPDX-License-Identifier: MIT
#pragma once
// The test engine's record for one run. Everything starts at zero or empty
// when the engine starts; nothing survives a run but what is saved.

#include <array>
#include <string>

#include "common/answer_history.h"
#include "common/parms.h"
#include "common/section_store.h"
#include "console/console.h"
#include "console/retry.h"
#include "engine/window_stack.h"

namespace examrun {

using proctor::Console;

enum class Mode { Test, Tutor };
// "Test" or "Tutor", as the item screen, the summary and SECTIDX. show it.
const char* modeName(Mode mode);

// Where the current item stands: its first answer, which alone counts;
// after it in Tutor mode the answers that no longer count (a second try
// after a wrong answer, or the choice that was right, shown with its
// explanation); then reading the explanations.
enum class ItemState { Answering, NotCounting, Reviewing };

// The section clock in the right panel.
struct Clock {
    int minutes = 0;
    int seconds = 0;
    // Every counted second, unaffected by the display's wrap at 25:00: the
    // average time per item comes from it.
    long countedSeconds = 0;
    bool running = false;  // whether a tick counts
};

// The item on screen and its choices.
struct ItemOnScreen {
    int number = 0;     // 0 before the first
    int presented = 0;  // items shown so far in this run
    ItemState state = ItemState::Answering;
    int selectedChoice = 0;
    int choiceCount = 0;
    std::array<int, 6> choiceRows{};  // kept from item to item until overwritten
};

// What the section's results are made of.
struct Tallies {
    int correctFirstTry = 0;
    int attempted = 0;
    // Wrong at the first attempt, omitted, or left unanswered.
    std::array<bool, proctor::limits::kItems + 1> missed{};
    std::array<int, proctor::limits::kCategories + 1> categoryAvailable{};
    std::array<int, proctor::limits::kCategories + 1> categoryMissed{};
};

// Each item's first answer and second try as they happen, for the
// attempt history saved with the results.
struct AnswerLog {
    long long beganAt = 0;      // UTC seconds, as the first item comes up
    long itemStartSeconds = 0;  // the clock's counted seconds as the item came up
    std::array<proctor::ItemAnswer, proctor::limits::kItems + 1> items{};  // 1..itemCount
};

// Filled by the summary, saved with the results.
struct SummaryFigures {
    int percent = 0;
    int averageMinutes = 0;
    int averageSeconds = 0;
};

class MessageWindow;

// The windows over the item screen. Each window belongs to the step that
// opened it; the state only knows which message window is on top, for an
// error box to take its place.
struct EngineWindows {
    explicit EngineWindows(proctor::Screen& screen) : stack(screen) {}
    WindowStack stack;
    MessageWindow* message = nullptr;  // the message window on top, if any
};

struct RunState {
    // The state as the engine starts: the windows over the console's
    // screen and the error handler armed. The handlers (this one, and the
    // clock's from the item screen on, removed with the state) refer to
    // the state, which therefore stays where it was built.
    RunState(Console& console, proctor::InstallationParameters parms);
    ~RunState();
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    Console& console;
    proctor::InstallationParameters parms;
    proctor::ErrorHandler errorHandler;

    int testNumber = 0;
    int sectionNumber = 0;
    Mode mode = Mode::Test;
    bool soundOn = false;  // off until the item screen is first drawn
    bool errorTonePending = false;
    bool abandoned = false;  // left through the incomplete-section warning

    ItemOnScreen item;
    Clock clock;
    Tallies tallies;
    AnswerLog answers;
    SummaryFigures summary;

    EngineWindows windows;

    proctor::SectionStore bank;
};

}  // namespace examrun
