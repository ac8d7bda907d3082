// SPDX-License-Identifier: MIT
#include "reports/errata/missed_page.h"

#include <algorithm>
#include <string>

#include "common/screen_layout.h"
#include "console/keys.h"
#include "console/screen.h"
#include "reports/common/report_layout.h"

namespace errata {

namespace {

constexpr const char* kHeading = "You missed the following items in this section:";
constexpr const char* kHint = "Press any key to go on, or <ESC> for menu.";
constexpr const char* kTitleStart = "ITEMS MISSED - TEST #";
constexpr const char* kTitleSection = ", Section #";
constexpr const char* kNone = "None";
constexpr int kFirstListRow = 7;
constexpr int kLastListRow = 9;
constexpr int kListColumn = 2;
// Rows are blanked 79 columns wide between pages, so the list keeps off
// column 80.
constexpr int kLastListColumn = 79;
constexpr int kBlankWidth = 79;
constexpr int kEntryToneHz = 111;

}  // namespace

void drawMissedFrame(proctor::Console& console) {
    console.setColour(7);
    console.clearScreen();
    proctor::writeRule(console, 2);
    proctor::writeRule(console, 23);
    console.writeAt(4, 3, kHeading);
    console.writeAt(24, 18, kHint);
}

void writeMissedList(proctor::Console& console,
                     const std::array<int, proctor::ResultsTable::kMaxMissed + 1>& missed) {
    console.setColour(15);
    int row = kFirstListRow;
    int column = kListColumn;  // where the next number's sign space goes
    bool anyNumber = false;
    bool lastWasNumber = false;
    for (int k = 1; k <= proctor::ResultsTable::kMaxMissed; ++k) {
        if (missed[k] == 0) {
            // An empty place takes away the comma after the number before
            // it and moves the list on one column.
            if (lastWasNumber) console.writeAt(row, column - 1, " ");
            column = std::min(column + 1, kLastListColumn + 1);
            lastWasNumber = false;
            continue;
        }
        const std::string entry = proctor::numberText(missed[k]) + ",";
        const int width = static_cast<int>(entry.size());
        if (column + width - 1 > kLastListColumn) {
            ++row;
            column = kListColumn;
        }
        // Rows 7-9 hold 45 numbers of up to three digits; only a number
        // that no item can have would find no room.
        if (row > kLastListRow) break;
        console.writeAt(row, column, entry);
        console.playTone(kEntryToneHz, 1);
        column += width;
        anyNumber = true;
        lastWasNumber = true;
    }
    if (lastWasNumber) console.writeAt(row, column - 1, " ");
    if (!anyNumber) {
        console.writeAt(kFirstListRow, 4, kNone);
        console.playTone(kEntryToneHz, 1);
    }
}

bool showMissedPage(proctor::Console& console, const ErrataState& state, int section) {
    console.setColour(7);
    console.writeAt(1, 1, std::string(kBlankWidth, ' '));
    const std::string title = kTitleStart + proctor::numberText(state.testNumber) + kTitleSection +
                              proctor::numberText(section) + ": " +
                              state.parms.sectionNames[section];
    console.writeAt(1, proctor::centredColumnReports(static_cast<int>(title.size())), title);
    writeMissedList(console, state.results.missed[section]);
    if (console.waitKey() == proctor::keys::kEsc) return false;
    for (int row = kFirstListRow; row <= kLastListRow; ++row) {
        console.writeAt(row, 1, std::string(kBlankWidth, ' '));
    }
    return true;
}

}  // namespace errata
