// SPDX-License-Identifier: MIT
#pragma once
// The body that the section and composite reports share: the list of
// categories in two columns, the total line and the closing key.

#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "reports/tally/tally_state.h"

namespace tally {

// The title (centred, colour 15) and the two rules of every report, on a
// cleared screen.
void drawReportFrame(proctor::Console& console, const std::string& title);

// Where the next list entry would go.
struct ListPlace {
    int row = 3;
    int column = 1;
};

// Writes every category c in state.order for which shown(c) holds: its
// name, its percent (number form and "%") 29 columns further on, and a
// 111 Hz tone. Rows 3-22 of column 1, then of column 45. Forty entries fill
// the page; when more is to come the reader presses a key ("Press any
// key to continue..." at row 24, `pressColumn`) and the list goes on at
// row 3, column 1 of a fresh page.
ListPlace writeCategoryList(proctor::Console& console, const TallyState& state,
                            const std::function<bool(int category)>& shown, int pressColumn);

// The total line one row below `place`: `label` in colour 15, then the
// total from `total`, which may fail (the report is then abandoned with
// the label on screen); colour 7 after.
void writeTotalLine(proctor::Console& console, ListPlace place, std::string_view label,
                    const std::function<int()>& total);

// "Press any key to continue..." at row 24, `column`; waits for a key.
void waitToContinue(proctor::Console& console, int column);

}  // namespace tally
