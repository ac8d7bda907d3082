#pragma once
// The section clock in the right panel and the sound flag.

#include "engine/run_state.h"

namespace examrun {

void ResetClock(RunState& state);
// Makes ClockTick run once a second while the tick is enabled; the tick
// is left disabled.
void InstallClockHandler(RunState& state);
void ResumeClock(RunState& state);
void PauseClock(RunState& state);
void ClockTick(RunState& state);
void ToggleSound(RunState& state);
// 145 Hz for 5 ticks, whatever the sound flag (callers check it).
void PlayErrorTone(RunState& state);

}  // namespace examrun
