// SPDX-License-Identifier: MIT
#pragma once
// The keys while an item is on screen: the arrow marker, Enter, Omit,
// Info, Sound, Next and Esc.

#include "engine/run_state.h"

namespace examrun {

enum class KeyLoopEnd {
    Enter,  // judge the selected choice (or, reviewing, explain it)
    Next,   // N while reviewing: the next item
    Omit,   // O: the item is left; the next item follows
    Quit,   // Esc, confirmed in the quit dialog: the section ends here
};

// Passes until a key ends the item's wait.
KeyLoopEnd keyLoop(RunState& state);

enum class MarkerMove { Up, Down };
// Moves the arrow marker to the neighbouring choice, wrapping at the ends.
void moveMarker(RunState& state, MarkerMove move);
// Puts the arrow marker beside `choice` (1 to the choice count).
void selectChoice(RunState& state, int choice);
// Draws the arrow marker beside the selected choice.
void drawMarker(RunState& state);

}  // namespace examrun
