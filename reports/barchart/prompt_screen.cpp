// SPDX-License-Identifier: MIT
#include "reports/barchart/prompt_screen.h"

namespace barchart {

namespace {
// Draws the pause between loading and the graph, then waits for a key. The first sentence is
// written in three pieces, since a colour holds for a whole write: the middle words get colour 15,
// the rest colour 7.
constexpr const char* kPress = "Press";
constexpr const char* kAnyKey = " any key";
constexpr const char* kToView = " to view graph.";
constexpr const char* kAfter = "After viewing graph, press a key.";
}  // namespace

void showPrompt(proctor::Console& console) {
    console.clearScreen();
    console.setColour(7);
    console.writeAt(12, 26, kPress);
    console.setColour(15);
    console.writeText(kAnyKey);
    console.setColour(7);
    console.writeText(kToView);
    console.writeAt(14, 24, kAfter);
    console.waitKey();
}

}  // namespace barchart
