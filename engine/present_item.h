// SPDX-License-Identifier: MIT
#pragma once
// The item screen: the header values, the item area with its stem and
// choices, the choice rows as the screen shows them, and the state line.

#include "engine/run_state.h"

namespace examrun {

// Row 2: test number, section number / section count - title; row 8: mode.
void drawHeaderValues(RunState& state);
// The next item, drawn in rows 4-20, and its choice rows located.
void presentItem(RunState& state);
// Finds the letters A-E in column 6 of rows 2-24, each from the row of the
// one before; fills choiceRows and choiceCount.
void locateChoiceRows(RunState& state);
// Row 23: the key-help line of the item state; then the info kind label.
void showStateLine(RunState& state);
// Row 4: the count of correct first answers.
void showScore(RunState& state);

// The screen row of choice 0-5 in the choice row table; failure 9 beyond it.
int choiceRow(const RunState& state, int choice);
// 'A' for choice 1, ... 'E' for 5.
char choiceLetter(int choice);
// The item on screen; failure 9 when there is none.
const proctor::SectionItem& currentItem(const RunState& state);

}  // namespace examrun
