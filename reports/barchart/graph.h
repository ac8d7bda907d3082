// SPDX-License-Identifier: MIT
#pragma once
// The results graph: a frame with a 0-100 % scale and one bar per section,
// each row of a bar 5 %.

#include <string>

#include "console/console.h"
#include "reports/barchart/barchart_state.h"

namespace barchart {

// Rows of a bar: 20 x correct / items, rounded down; items of 0 is
// failure 11.
int barHeight(int correct, int items);

// Where section `section` of `sectionCount` stands. Up to seven sections
// a bar is 8 columns wide every 10 columns from column 7, its name whole
// under it; eight to ten share columns 7-76, with bars and names one
// column narrower than their spacing. Colour 7 for the odd sections and 15
// for the even up to the seventh; the eighth to tenth keep colour 7.
struct BarPlace {
    int left = 0;        // the bar's first column
    int width = 0;       // columns of a bar row
    int nameColumn = 0;  // on row 24
    int nameWidth = 0;   // the most of the name shown
    int colour = 7;
    std::string zeroText;  // the single row of a section with none right
};
BarPlace barPlace(int sectionCount, int section);

// Draws the axes, the scale and the title.
void drawGraphFrame(proctor::Console& console, int testNumber);

// Draws the bars of all sections from the left; a section without items
// fails (error 11) with the bars before it drawn.
void drawBars(proctor::Console& console, const BarchartState& state);

}  // namespace barchart
