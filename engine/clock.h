// SPDX-License-Identifier: MIT
#pragma once
// The section clock in the right panel and the sound flag.

#include "engine/run_state.h"

namespace examrun {

void resetClock(RunState& state);
// Makes ClockTick run once a second while the tick is enabled; the tick
// is left disabled.
void installClockHandler(RunState& state);
// Whether a tick counts follows from the item state: the clock runs while
// the item waits for its first answer. The key loop calls it before each
// wait, and a declined quit dialog on leaving.
void runClockForState(RunState& state);
// Stopped until runClockForState starts it again: a key whose action ends
// the item's time for now (I, O) and the end of the item loop.
void stopClock(RunState& state);

// The time of a window or a dialog never counts: the clock stands while
// the pause is held and runs again on leaving exactly if it ran before.
class ClockPause {
  public:
    explicit ClockPause(RunState& state) : state_(state), wasRunning_(state.clock.running) {
        state_.clock.running = false;
    }
    ~ClockPause() { state_.clock.running = wasRunning_; }
    ClockPause(const ClockPause&) = delete;
    ClockPause& operator=(const ClockPause&) = delete;

  private:
    RunState& state_;
    bool wasRunning_;
};
void clockTick(RunState& state);
void toggleSound(RunState& state);
// 145 Hz for 5 ticks, whatever the sound flag (callers check it).
void playErrorTone(RunState& state);

}  // namespace examrun
