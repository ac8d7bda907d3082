// SPDX-License-Identifier: MIT
#include "reports/barchart/graph.h"

#include <algorithm>
#include <cmath>

#include "console/failure.h"
#include "console/screen.h"

namespace barchart {

namespace {

// Lays out and draws the graph on fixed rows: bars grow upwards from row 22 to row 3 at most,
// above the base line and the names. Twenty rows for 100 % make a row worth 5 %, and the scale and
// the bar heights both rest on that. The frame must be drawn first, because it clears the screen;
// the bars are then placed one section at a time from the number of sections.
constexpr int kTopRow = 3;
constexpr int kBottomRow = 22;
constexpr int kBaseRow = 23;
constexpr int kNameRow = 24;
constexpr int kAxisColumn = 6;
constexpr const char* kAxis = "\xB4";
constexpr const char* kCorner = "\xC0";
constexpr char kLine = '\xC4';
constexpr char kBlock = '\xDB';
constexpr const char* kPercentSign = "%";
constexpr const char* kTitle = "Test Number";
constexpr const char* kTitleEnd = "- Results Graph";
constexpr const char* kNoneRight = "0 Correct";
// Too wide for the narrower bars of eight or more sections.
constexpr const char* kNoneRightNarrow = "0%";

// Up to seven sections: bars every 10 columns. More share the 70 columns
// from 7 to 76 that the base line spans.
constexpr int kWidePitch = 10;
constexpr int kWideBar = 8;
constexpr int kWideSections = 7;
constexpr int kNarrowColumns = 70;

}  // namespace

int barHeight(int correct, int items) {
    // Must come before the division: with floats, dividing by 0 would not stop the program but
    // give a value that has no valid int.
    if (items == 0) throw proctor::Failure(proctor::err::kDivisionByZero);
    return static_cast<int>(
        std::floor(static_cast<float>(20LL * correct) / static_cast<float>(items)));
}

BarPlace barPlace(int sectionCount, int section) {
    BarPlace place;
    // Colours alternate from the left up to the seventh section; the later
    // ones keep the seventh's.
    place.colour = std::min(section, kWideSections) % 2 == 1 ? 7 : 15;
    if (sectionCount <= kWideSections) {
        place.left = kWidePitch * section - 3;
        place.width = kWideBar;
        place.nameColumn = kWidePitch * section - 2;
        // A long name stops at the screen's edge: on row 24 it would wrap
        // and scroll the graph.
        place.nameWidth = proctor::Screen::kColumns - place.nameColumn + 1;
        place.zeroText = kNoneRight;
        return place;
    }
    // Whole columns only: eight sections get 70 / 8 = 8 columns each, nine and ten get 7. With
    // ten, the last bar starts at 7 + 7 * 9 = 70 and ends at 75.
    const int pitch = kNarrowColumns / sectionCount;
    place.left = kAxisColumn + 1 + pitch * (section - 1);
    place.width = pitch - 1;
    // The name starts one column after its bar and ends just before the next bar's first column,
    // which leaves one blank between names.
    place.nameColumn = place.left + 1;
    place.nameWidth = pitch - 1;
    place.zeroText = kNoneRightNarrow;
    return place;
}

void drawGraphFrame(proctor::Console& console, int testNumber) {
    console.clearScreen();
    console.setColour(7);
    for (int row = kTopRow; row <= kBottomRow; ++row) console.writeAt(row, kAxisColumn, kAxis);
    console.setColour(15);
    for (int k = 10; k >= 1; --k) {
        console.moveCursor(kBaseRow - 2 * k, 1);
        console.writeNumber(10 * k);
    }
    console.setColour(7);
    console.writeAt(2, 1, std::string(75, kLine));
    console.writeAt(kBaseRow, kAxisColumn, kCorner);
    // Goes on from the cursor just after the corner, so the line covers columns 7 to 76.
    console.writeText(std::string(70, kLine));
    console.writeAt(1, 3, kPercentSign);
    console.writeAt(1, 27, kTitle);
    console.writeNumber(testNumber);
    console.writeText(kTitleEnd);
}

void drawBars(proctor::Console& console, const BarchartState& state) {
    const proctor::ResultsTable& results = state.results;
    for (int s = 1; s <= results.sectionCount; ++s) {
        const BarPlace place = barPlace(results.sectionCount, s);
        console.setColour(place.colour);
        int height = barHeight(results.sectionCorrect[s], results.sectionItems[s]);
        std::string bar(static_cast<size_t>(place.width), kBlock);
        // Raised to one row so that the loop below runs once; it writes the name as well as the
        // bar, and with height 0 the section would show neither.
        if (height == 0) {
            height = 1;
            bar = place.zeroText;
        }
        const std::string& name = state.parms.sectionNames[s];
        const std::string shownName = name.substr(0, static_cast<size_t>(place.nameWidth));
        for (int row = kBottomRow; row > kBottomRow - height; --row) {
            console.writeAt(kNameRow, place.nameColumn, shownName);
            console.writeAt(row, place.left, bar);
        }
    }
    console.setColour(7);
}

}  // namespace barchart
