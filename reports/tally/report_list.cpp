// SPDX-License-Identifier: MIT
#include "reports/tally/report_list.h"

#include <string>

#include "common/screen_layout.h"
#include "console/screen.h"
#include "reports/common/report_layout.h"

namespace tally {

namespace {
// Draws the parts of a report page: title and rules, a two-column list, the total and the closing
// prompt. writeCategoryList returns the next free place and writeTotalLine works from it, so the
// list comes first. A page break clears only the list rows, which is why the frame is drawn just
// once.
constexpr const char* kContinue = "Press any key to continue...";
constexpr int kFirstRow = 3;
constexpr int kLastRow = 22;
constexpr int kRightColumn = proctor::topic_list::kRightColumn;
constexpr int kPercentOffset = proctor::topic_list::kPercentOffset;
constexpr int kEntryToneHz = 111;
}  // namespace

void drawReportFrame(proctor::Console& console, const std::string& title) {
    console.setColour(15);
    console.clearScreen();
    console.writeAt(1, proctor::centredColumnReports(static_cast<int>(title.size())), title);
    console.setColour(7);
    proctor::writeRule(console, 2);
    proctor::writeRule(console, 23);
}

void waitToContinue(proctor::Console& console, int column) {
    console.setColour(7);
    console.writeAt(24, column, kContinue);
    // The key is dropped, so Esc goes on like any other.
    console.waitKey();
}

ListPlace writeCategoryList(proctor::Console& console, const TallyState& state,
                            const std::function<bool(int category)>& shown, int pressColumn) {
    console.setColour(7);
    ListPlace place;
    for (int i = 1; i <= state.results.categoryCount; ++i) {
        const int c = state.order[i];
        // A skipped category takes no row, so the list has no gaps.
        if (!shown(c)) continue;
        // order and percent count from 1, categoryNames from 0.
        console.writeAt(place.row, place.column, state.categoryNames[c - 1]);
        console.moveCursor(place.row, place.column + kPercentOffset);
        console.writeNumber(state.percent[c]);
        console.writeText("%");
        console.playTone(kEntryToneHz, 1);
        // The place moves on right after each entry, even when none follows: entry 20 on row 22
        // sends it to row 3 of column 45, so a total after 20 entries stands on row 4 there.
        if (++place.row <= kLastRow) continue;
        place.row = kFirstRow;
        if (place.column == 1) {
            place.column = kRightColumn;
            continue;
        }
        // Both columns are full and the total at least is still to come:
        // a second page, with the title and the rules left standing.
        waitToContinue(console, pressColumn);
        const std::string blank(proctor::Screen::kColumns, ' ');
        for (int row = kFirstRow; row <= kLastRow; ++row) console.writeAt(row, 1, blank);
        place.column = 1;
    }
    return place;
}

void writeTotalLine(proctor::Console& console, ListPlace place, std::string_view label,
                    const std::function<int()>& total) {
    console.setColour(15);
    console.writeAt(place.row + 1, place.column, label);
    // total() runs only now, with the label already written; if it throws, the label is left
    // without a number.
    console.writeNumber(total());
    console.writeText("%");
    console.setColour(7);
}

}  // namespace tally
