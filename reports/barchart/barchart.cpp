// SPDX-License-Identifier: MIT
#include "reports/barchart/barchart.h"

#include "reports/barchart/barchart_state.h"
#include "reports/barchart/graph.h"
#include "reports/barchart/loading_screen.h"
#include "reports/barchart/prompt_screen.h"

namespace barchart {

namespace {
// Runs the whole program in one pass: loading fills the state that the graph is drawn from, the
// graph stands until a key is read, and the screen is cleared before the closing notice.
constexpr const char* kOneMoment = "One moment, please...";
}  // namespace

void run(proctor::Console& console) {
    BarchartState state;
    loadWithProgress(console, state);
    showPrompt(console);
    drawGraphFrame(console, state.testNumber);
    drawBars(console, state);
    console.setColour(7);
    console.waitKey();
    console.clearScreen();
    console.writeAt(12, 28, kOneMoment);
    console.runProgram("OUTCOMES");
}

}  // namespace barchart
