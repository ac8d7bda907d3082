#include "engine/clock.h"

#include <cstdio>
#include <string>

#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kClockOn = " On ";
constexpr const char* kClockLabel = "CLOCK";
constexpr const char* kSoundLabel = "SOUND";
constexpr const char* kSoundOff = "Off";
constexpr const char* kSoundOn = "On ";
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

void ResetClock(RunState& state) {
    state.clockMinutes = 0;
    state.clockSeconds = 0;
    state.countedSeconds = 0;
}

// A tick that falls due while the clock is paused is dropped: the time of
// a window or a dialog never counts, not even as a second caught up later.
void InstallClockHandler(RunState& state) {
    state.tickEnabled = false;
    state.console.installTickHandler([&state] {
        if (state.tickEnabled) ClockTick(state);
    });
    state.console.setTickGate([&state] { return state.tickEnabled; });
}

void ResumeClock(RunState& state) {
    state.tickEnabled = true;
}

void PauseClock(RunState& state) {
    state.tickEnabled = false;
}

void ClockTick(RunState& state) {
    Console& console = state.console;
    console.setColour(7);
    if (state.itemState != 1) return;
    state.clockSeconds += 1;
    state.countedSeconds += 1;
    if (state.clockSeconds == 60) {
        state.clockMinutes += 1;
        state.clockSeconds = 0;
    }
    proctor::withRetry(state.errorHandler, location::kClockTick, [&] {
        console.writeAt(15, 73, kClockOn);
        console.moveCursor(17, 72);
        console.writeNumber(state.clockMinutes);
        console.writeAt(17, 76, twoDigits(state.clockSeconds));
        console.writeAt(17, 75, ":");
    });
    if (state.clockMinutes == kWrapMinutes) {
        state.clockMinutes = 0;
        state.clockSeconds = 0;
        console.setColour(kBlinkingWhite);
        console.writeAt(14, 73, kClockLabel);
        console.setColour(7);
    }
}

void ToggleSound(RunState& state) {
    Console& console = state.console;
    const char* stateText = kSoundOn;
    if (state.soundFlag == 1) {
        state.soundFlag = 0;
        stateText = kSoundOff;
    } else {
        state.soundFlag = 1;
    }
    console.setColour(15);
    console.moveCursor(19, 73);
    console.writeLine(kSoundLabel);
    console.setColour(7);
    console.moveCursor(20, 74);
    console.writeText(stateText);
    console.writeText(" ");
    console.writeLine();
}

void PlayErrorTone(RunState& state) {
    state.console.playTone(kErrorToneHz, kErrorToneTicks);
}

}  // namespace examrun
