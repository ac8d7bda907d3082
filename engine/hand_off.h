// SPDX-License-Identifier: MIT
#pragma once
// The ways a run leaves EXAMRUN, each with the last screen it shows. The
// run decides where it goes and hands off once, at its end.

#include "engine/run_state.h"

namespace examrun {

enum class Leave {
    MenuFromModePrompt,  // Esc at the mode prompt
    MenuFromNotice,      // Esc at the section notice
    AllSectionsTaken,    // nothing left to take: "completed." and the menu
    TestCompleted,       // the last section saved: "completed." and the menu
    Menu,                // Esc at the summary
    NextSection,         // the engine again, on the next section
};

// Shows the leaving screen and runs the next program (a HandOff in tests);
// a failure is retried under the handler like any step.
void handOff(RunState& state, Leave leave);

}  // namespace examrun
