// SPDX-License-Identifier: MIT
#include "reports/tally/topic_menu.h"

#include <string>

#include "common/screen_layout.h"
#include "console/keys.h"
#include "console/screen.h"
#include "reports/common/report_layout.h"

namespace tally {

namespace {

// Draws the topic report menu once and then lets keys move a marker through its entries until one
// is chosen or the menu is left. Entries are numbered from 1, the section names first and the
// composite entry last, and the same number gives the screen row, the text and the returned
// choice. A move repaints just the marker and the status line; the entries and the note box stay
// as first drawn.
constexpr const char* kTitle = "RESULTS: Topic Breakdown - Test #";
constexpr const char* kHint =
    "Use arrows + \x11\xC4\xD9 to choose, <ESC> to quit.";  // the long Enter glyph
// The note box: 52 columns wide, four rows.
const std::string kBox[] = {
    "\xC9" + std::string(50, '\xCD') + "\xBB",
    "\xBA NOTE: For the most comprehensive type of report, \xBA",
    "\xBA       see 'COMPOSITE RESULTS.'                   \xBA",
    "\xC8" + std::string(50, '\xCD') + "\xBC",
};
constexpr const char* kCurrentChoice = "Current choice: ";
constexpr int kChoiceTail = 26;  // spaces that wipe a longer entry shown before
constexpr const char* kPress = "Press ";
constexpr const char* kEnterGlyph = "\x11\xD9";
constexpr const char* kToConfirm = " to confirm.";
constexpr const char* kMarker = "\xC4\x10";
constexpr int kFirstEntryRow = 7;
constexpr int kEntryColumn = 30;
constexpr int kMarkerColumn = 27;
constexpr int kBoxRow = 15;
constexpr int kBoxColumn = 17;
constexpr int kStatusRow = 21;
constexpr int kInvalidKeyHz = 145;
constexpr int kInvalidKeyTicks = 3;

// Section names are looked up by the entry number itself, without subtracting 1. The entry after
// the last section is the composite.
std::string entryText(const TallyState& state, int entry) {
    return entry <= state.parms.sectionCount ? state.parms.sectionNames[entry] : kCompositeEntry;
}

// The left part must be written before the right one: after the 30-character composite entry the
// wiping spaces run from column 48 to 73, across the place where the prompt begins at column 57.
// Colour 7 is left set.
void writeStatusLine(proctor::Console& console, const TallyState& state, int choice) {
    console.setColour(7);
    console.writeAt(kStatusRow, 2, kCurrentChoice);
    console.setColour(15);
    console.writeText(entryText(state, choice));
    console.writeText(std::string(kChoiceTail, ' '));
    console.setColour(7);
    console.writeAt(kStatusRow, 57, kPress);
    console.setColour(15);
    console.writeText(kEnterGlyph);
    console.setColour(7);
    console.writeText(kToConfirm);
}

void drawMenu(proctor::Console& console, const TallyState& state, int entries) {
    console.clearScreen();
    console.setColour(15);
    const std::string title = kTitle + proctor::numberText(state.testNumber);
    console.writeAt(1, proctor::centredColumnReports(static_cast<int>(title.size())), title);
    console.setColour(7);
    proctor::writeRule(console, 2);
    for (int i = 1; i <= entries; ++i) {
        console.writeAt(kFirstEntryRow + i - 1, kEntryColumn, entryText(state, i));
    }
    proctor::writeRule(console, 23);
    console.writeAt(24, 21, kHint);
    // The note box comes after the entries: with eight or more sections it
    // stands over the last of them, which the status line still names.
    for (int i = 0; i < 4; ++i) console.writeAt(kBoxRow + i, kBoxColumn, kBox[i]);
}

// The text must be two columns wide, like the marker, so that two spaces erase it. The row follows
// from the entry number: entry 3 stands on row 7 + 3 - 1 = 9.
void drawMarker(proctor::Console& console, int choice, const char* text) {
    console.setColour(15);
    console.writeAt(kFirstEntryRow + choice - 1, kMarkerColumn, text);
}

}  // namespace

std::optional<int> runTopicMenu(proctor::Console& console, const TallyState& state) {
    // The composite entry is counted too, so even without sections there is one entry and the
    // remainder below has a divisor of 1.
    const int entries = state.parms.sectionCount + 1;
    drawMenu(console, state, entries);
    int choice = entries;
    drawMarker(console, choice, kMarker);
    writeStatusLine(console, state, choice);
    namespace keys = proctor::keys;
    for (;;) {
        const proctor::Key key = console.waitKey();
        int step = 0;
        if (key == 'D' || key == 'd' || key == keys::kSpace || key == keys::kDown ||
            key == keys::kLeft) {
            step = 1;
        } else if (key == 'U' || key == 'u' || key == keys::kUp || key == keys::kRight) {
            step = -1;
        } else if (key == keys::kEnter) {
            return choice;
        } else if (key == keys::kEsc) {
            return std::nullopt;
        } else {
            console.playTone(kInvalidKeyHz, kInvalidKeyTicks);
            // Goes straight back to waiting, so an unknown key leaves the marker and the status
            // line untouched.
            continue;
        }
        // The old marker has to be wiped before the choice changes, since its row is computed from
        // the choice.
        drawMarker(console, choice, "  ");
        // Wraps at both ends. With 3 entries, down from 3 gives (2 + 1 + 3) % 3 + 1 = 1, and up
        // from 1 gives (0 - 1 + 3) % 3 + 1 = 3. Adding the entry count keeps the dividend from
        // going negative, which in C++ would give a negative remainder.
        choice = (choice - 1 + step + entries) % entries + 1;
        drawMarker(console, choice, kMarker);
        writeStatusLine(console, state, choice);
    }
}

}  // namespace tally
