// SPDX-License-Identifier: MIT
#pragma once
// The items of the section one after another, each through its states:
// answering, then in Tutor mode a second attempt and reviewing.

#include "engine/run_state.h"

namespace examrun {

enum class SectionEnd {
    Completed,  // the last item is done
    Left,       // left through the quit dialog
};

// The clock handler installed and the clock stopped, the first item
// answering and the sound on: the state as the first item finds it.
void readyForFirstItem(RunState& state);

// Runs from the end of start-up until the section ends.
SectionEnd runItemLoop(RunState& state);

}  // namespace examrun
