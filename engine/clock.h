#pragma once
// The section clock in the right panel and the sound flag.

#include "engine/run_state.h"

namespace examrun {

void resetClock(RunState& state);
// Makes ClockTick run once a second while the tick is enabled; the tick
// is left disabled.
void installClockHandler(RunState& state);
void resumeClock(RunState& state);
void pauseClock(RunState& state);
void clockTick(RunState& state);
void toggleSound(RunState& state);
// 145 Hz for 5 ticks, whatever the sound flag (callers check it).
void playErrorTone(RunState& state);

}  // namespace examrun
