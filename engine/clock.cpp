// SPDX-License-Identifier: MIT
#include "engine/clock.h"

#include <cstdio>
#include <string>

#include "common/item_screen.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

// The sound's state and the spaces after it take four cells.
constexpr size_t kSoundStateCells = 4;
// The display starts again from 0:00 here, and the label blinks from then on.
constexpr int kWrapMinutes = 25;
constexpr int kBlinkingWhite = 31;
constexpr int kErrorToneHz = 145;
constexpr int kErrorToneTicks = 5;

std::string twoDigits(int n) {
    char text[8];
    std::snprintf(text, sizeof text, "%02d", n);
    return text;
}

}  // namespace

void resetClock(RunState& state) {
    state.clock.minutes = 0;
    state.clock.seconds = 0;
    state.clock.countedSeconds = 0;
}

// A tick that falls due while the clock is paused is dropped: the time of
// a window or a dialog never counts, not even as a second caught up later.
void installClockHandler(RunState& state) {
    state.clock.running = false;
    state.console.installTickHandler([&state] {
        if (state.clock.running) clockTick(state);
    });
    state.console.setTickGate([&state] { return state.clock.running; });
}

void runClockForState(RunState& state) {
    state.clock.running = state.item.state == ItemState::Answering;
}

void stopClock(RunState& state) {
    state.clock.running = false;
}

void clockTick(RunState& state) {
    Console& console = state.console;
    console.setColour(7);
    if (state.item.state != ItemState::Answering) return;
    state.clock.seconds += 1;
    state.clock.countedSeconds += 1;
    if (state.clock.seconds == 60) {
        state.clock.minutes += 1;
        state.clock.seconds = 0;
    }
    item_screen::writeAt(console, item_screen::kClockState, item_screen::kClockOn);
    item_screen::moveTo(console, item_screen::kClockMinutes);
    console.writeNumber(state.clock.minutes);
    item_screen::writeAt(console, item_screen::kClockSeconds, twoDigits(state.clock.seconds));
    item_screen::writeAt(console, item_screen::kClockColon, ":");
    if (state.clock.minutes == kWrapMinutes) {
        state.clock.minutes = 0;
        state.clock.seconds = 0;
        console.setColour(kBlinkingWhite);
        item_screen::writeLabel(console, item_screen::kClockLabel);
        console.setColour(7);
    }
}

void toggleSound(RunState& state) {
    Console& console = state.console;
    state.soundOn = !state.soundOn;
    const std::string stateText = state.soundOn ? item_screen::kSoundOn : item_screen::kSoundOff;
    console.setColour(item_screen::kLabelColour);
    item_screen::moveTo(console, item_screen::kSoundLabel.place);
    console.writeLine(item_screen::kSoundLabel.text);
    console.setColour(item_screen::kValueColour);
    item_screen::moveTo(console, item_screen::kSoundState);
    console.writeText(stateText + std::string(kSoundStateCells - stateText.size(), ' '));
    console.writeLine();
}

void playErrorTone(RunState& state) {
    state.console.playTone(kErrorToneHz, kErrorToneTicks);
}

}  // namespace examrun
