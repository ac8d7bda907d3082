// SPDX-License-Identifier: MIT
#pragma once
// Classical item analysis of a class's attempt histories.

#include <string>
#include <vector>

#include "tools/results/class_results.h"
#include "tools/results/item_figures.h"

namespace results {

// "hard", "easy", "low discrimination", "check the key", "possible mis-key",
// "dead distractor".
std::string flagText(const ItemFigures& item, ItemFlag flag);

// The attempt of `history` that is analysed, or none when it has no
// completed attempt.
const proctor::Attempt* chosenAttempt(const proctor::AnswerHistory& history, AttemptChoice choice);

// Every section that some student has a completed attempt at.
std::vector<SectionAnalysis> analyseItems(const ClassResults& results, AttemptChoice choice);

}  // namespace results
