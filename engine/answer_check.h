// SPDX-License-Identifier: MIT
#pragma once
// Judging an answer: the counters of the first attempt, and the feedback
// that Tutor mode gives.

#include "engine/run_state.h"

namespace examrun {

// The attempt history's record of the current item.
proctor::ItemAnswer& answerOf(RunState& state);
// The current item's first answer (the selected choice when Chosen) and
// the seconds the clock counted for it since the item came up.
void recordFirstAnswer(RunState& state, proctor::FirstAnswer first, bool right);
// Compares the selected choice with the item's answer key. In item state
// 1 the answer is counted; later attempts only get their feedback.
// Returns whether it was right.
bool checkAnswer(RunState& state);
// The score on row 4; in Tutor mode the message, the bright letter and the
// explanation.
void answerCorrect(RunState& state);
// Marks the item missed; in Tutor mode the message (with the right letter
// on a second miss) and the explanation of the wrong choice.
void answerWrong(RunState& state);
// The explanation of the selected choice in the message window, until a key.
void showExplanation(RunState& state);

}  // namespace examrun
