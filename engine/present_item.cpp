// SPDX-License-Identifier: MIT
#include "engine/present_item.h"

#include <string>

#include "common/item_screen.h"
#include "console/failure.h"
#include "engine/info_window.h"
#include "engine/key_help.h"
#include "engine/locations.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

using item_screen::kChoiceColumn;
using item_screen::kItemAreaRows;
using item_screen::kItemAreaTop;
using item_screen::kStemColumn;
// Steps to the next item, draws its stem and choices, and then reads the screen back to learn
// which row each choice letter stands on. The rows and the choice count go into state.item, where
// choiceRow serves them to other code. The remaining functions write the header, key help and
// score around the item area.
constexpr int kPeriodColumn = kChoiceColumn + 1;
constexpr int kFirstScanRow = 2;
// One past row 24, the last row scanned.
constexpr int kPastLastRow = 25;
const std::string kBlankItemRow(item_screen::kItemAreaWidth, ' ');
constexpr const char* kStemEnd = "$";
constexpr const char* kChoicesEnd = "$$";

}  // namespace

// Entries 1 to 5 belong to A to E. The check covers the table only, not choiceCount, so a choice
// the item lacks gives a row left from earlier.
int choiceRow(const RunState& state, int choice) {
    if (choice < 0 || choice >= static_cast<int>(state.item.choiceRows.size())) {
        throw proctor::Failure(proctor::err::kSubscript);
    }
    return state.item.choiceRows[static_cast<size_t>(choice)];
}

// Choice 3 gives 'A' + 3 - 1 = 'C'. The range is not checked.
char choiceLetter(int choice) {
    return static_cast<char>('A' + choice - 1);
}

// Items are numbered from 1. The missed flags are indexed by that same number, so it must stay
// below their size as well as within the loaded items.
const proctor::SectionItem& currentItem(const RunState& state) {
    if (state.item.number < 1 || state.item.number > static_cast<int>(state.bank.items.size()) ||
        state.item.number >= static_cast<int>(state.tallies.missed.size())) {
        throw proctor::Failure(proctor::err::kSubscript);
    }
    return state.bank.item(state.item.number);
}

void drawHeaderValues(RunState& state) {
    Console& console = state.console;
    console.setColour(7);
    item_screen::moveTo(console, item_screen::kTestNumber);
    console.writeNumber(state.testNumber);
    item_screen::moveTo(console, item_screen::kSectionNumber);
    console.writeNumber(state.sectionNumber);
    console.writeText("/");
    console.writeNumber(state.parms.sectionCount);
    console.writeText(" - " + state.bank.index.title);
    item_screen::writeAt(console, item_screen::kModeName, modeName(state.mode));
}

void presentItem(RunState& state) {
    Console& console = state.console;
    // Both counters advance outside the retried step; inside it, a retry would skip an item.
    state.item.number += 1;
    state.item.presented += 1;

    proctor::withRetry(state.errorHandler, location::kPresentItem, [&] {
        const proctor::SectionItem& item = currentItem(state);
        console.setColour(7);
        // Blanks the whole area first, since a shorter item would leave lines of the one before,
        // and the row scan would read them.
        for (int row = kItemAreaTop; row < kItemAreaTop + kItemAreaRows; ++row) {
            console.moveCursor(row, kStemColumn);
            console.writeLine(kBlankItemRow);
        }
        int stemLines = 0;
        for (const std::string_view line : item.stem()) {
            if (line == kStemEnd) break;
            ++stemLines;
            // stemLines is already 1 for the first line, which therefore lands on kItemAreaTop.
            console.moveCursor(kItemAreaTop - 1 + stemLines, kStemColumn);
            console.writeLine(line);
        }
        // One blank row between the stem and the choices.
        int row = kItemAreaTop + stemLines + 1;
        // Two stem lines from row 4 put the first choice on row 7.
        for (const std::string_view line : item.choiceBlock()) {
            if (line == kChoicesEnd) break;
            console.moveCursor(row++, kChoiceColumn);
            console.writeLine(line);
        }
    });
    // Has to follow the drawing, because it works from the characters on the screen.
    locateChoiceRows(state);
}

// The row is not reset between letters, so each search goes on from where the last letter was
// found and letters must appear in order down the screen.
void locateChoiceRows(RunState& state) {
    const Console& console = state.console;
    int row = kFirstScanRow;
    for (int choice = 1; choice <= proctor::limits::kChoices; ++choice) {
        const uint8_t letter = static_cast<uint8_t>(choiceLetter(choice));
        while (console.screenCharAt(row, kChoiceColumn) != letter) {
            // Row 24 is still examined; reaching 25 ends the scan. If D, choice 4, is not found,
            // the count is 3 and the rows of D and E keep their old values.
            if (++row == kPastLastRow) {
                state.item.choiceCount = choice - 1;
                return;
            }
        }
        // Stored before the period is checked: a "C" on row 24 without one records row 24, yet the
        // count stays at 2.
        state.item.choiceRows[static_cast<size_t>(choice)] = row;
        // A letter without its "." lets the next letter stand on a later row.
        if (console.screenCharAt(row, kPeriodColumn) != '.') {
            if (++row == kPastLastRow) {
                state.item.choiceCount = choice - 1;
                return;
            }
        }
    }
    state.item.choiceCount = proctor::limits::kChoices;
}

void showStateLine(RunState& state) {
    Console& console = state.console;
    console.setColour(15);
    item_screen::writeAt(console, item_screen::kKeyHelp, keyHelpLine(state.item.state));
    console.setColour(7);
    showInfoLabel(state);
}

void showScore(RunState& state) {
    Console& console = state.console;
    console.setColour(7);
    item_screen::moveTo(console, item_screen::kScore);
    console.writeText(" ");
    console.writeNumber(state.tallies.correctFirstTry);
}

}  // namespace examrun
