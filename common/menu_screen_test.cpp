// SPDX-License-Identifier: MIT
#include "common/menu_screen.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "console/failure.h"
#include "tests/support/screen_checks.h"
#include "tests/support/test_console.h"

namespace proctor {
namespace {

using testing::makeTestConsole;
using testing::Outcome;
using testing::runToEnd;

// Plays key scripts into the menu and compares the resulting screen cell by cell. runMenu sets up
// the function keys, runs one menu on a console of its own and returns a MenuRun with the answer,
// outcome, screen, sounds and final colour. The tests then compare rows of text and rows of colour
// with expected ones built by rowOf, colours, statusRow and statusColours. Scripts that do not
// confirm an entry end in Esc, which leaves the screen as the last key left it.
const std::string kRule(78, '\xcd');

using testing::coloursOf;
using testing::rowOf;

// A colour row: colour 7 (a blank cell's colour) except `spans` (first column,
// length, colour character).
std::string colours(std::vector<std::tuple<int, int, char>> spans) {
    std::string text(80, '7');
    // Columns count from 1 and string offsets from 0: the span {30, 20, 'f'} sets offsets 29 to
    // 48, that is columns 30 to 49, to colour 15.
    for (const auto& [column, length, colour] : spans)
        text.replace(column - 1, length, length, colour);
    return text;
}

// Goes through addEntry, so its limit holds here too: an eleventh entry would throw.
MenuScreen menuOf(std::string title, std::vector<std::string> entries) {
    MenuScreen menu;
    menu.title = std::move(title);
    for (auto& entry : entries) menu.addEntry(std::move(entry));
    return menu;
}

// Holds copies, because the console ends with runMenu.
struct MenuRun {
    std::optional<int> answer;
    Outcome outcome;
    Screen screen;
    std::vector<std::string> sounds;
    int colourAfter = 0;
};

MenuRun runMenu(const MenuScreen& menu, std::string_view script) {
    auto console = makeTestConsole(script, "CHOOSER");
    MenuRun run;
    run.outcome = runToEnd(*console, [&](Console& c) {
        setUpMenuKeys(c);
        // Not reached or not assigned when something throws, which leaves `answer` as empty as Esc
        // does. Only `outcome` tells the two apart.
        run.answer = runMenuScreen(c, menu);
    });
    run.screen = console->screen();
    run.sounds = console.backend->soundLog();
    run.colourAfter = console->screen().colour();
    return run;
}

// Shared by several tests and const, so no run can change it for the next.
const MenuScreen kThree =
    menuOf("SAMPLE PRACTICE TEST", {"Take the test", "View the reports", "Erase the results"});

// `loopForm` picks the ending: the bare full stop of the first drawing, or the padded one written
// after a move.
std::string statusRow(const std::string& entry, bool loopForm) {
    return rowOf({{2, "Current choice: " + entry +
                          (loopForm ? std::string(".") + std::string(21, ' ') : std::string("."))},
                  {60, " Press \x11\xd9 to confirm."}});
}

std::string statusColours(const std::string& entry) {
    const int length = static_cast<int>(entry.size());
    // The entry starts at column 18, after the 16-character label at column 2. The Enter glyph is
    // at 67, after the 7 characters of " Press " from column 60.
    return colours({{18, length, 'f'}, {67, 2, 'f'}});
}

TEST(MenuScreenTest, DrawsTitleRulesListMarkerStatusAndHint) {
    // Esc as the only key returns before any redraw, so the screen is exactly what was drawn at
    // the start.
    const MenuRun run = runMenu(kThree, "<Esc>");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::Returned);
    EXPECT_EQ(run.answer, std::nullopt);
    const Screen& s = run.screen;

    EXPECT_EQ(s.rowText(1), rowOf({}));
    EXPECT_EQ(s.rowText(2), rowOf({{30, "SAMPLE PRACTICE TEST"}}));
    EXPECT_EQ(coloursOf(s, 2), colours({{30, 20, 'f'}}));
    EXPECT_EQ(s.rowText(3), rowOf({{2, kRule}}));
    EXPECT_EQ(coloursOf(s, 3), colours({{2, 78, 'f'}}));
    for (int r = 4; r <= 6; ++r) EXPECT_EQ(s.rowText(r), rowOf({})) << "row " << r;
    EXPECT_EQ(s.rowText(7), rowOf({{27, "-\x10"}, {30, "Take the test"}}));
    // Only the marker is in colour 15; the current entry itself stays in 7 like the others.
    EXPECT_EQ(coloursOf(s, 7), colours({{27, 2, 'f'}}));
    EXPECT_EQ(s.rowText(8), rowOf({{30, "View the reports"}}));
    EXPECT_EQ(s.rowText(9), rowOf({{30, "Erase the results"}}));
    EXPECT_EQ(coloursOf(s, 9), colours({}));
    for (int r = 10; r <= 20; ++r) EXPECT_EQ(s.rowText(r), rowOf({})) << "row " << r;
    EXPECT_EQ(s.rowText(21), statusRow("Take the test", false));
    EXPECT_EQ(coloursOf(s, 21), statusColours("Take the test"));
    EXPECT_EQ(s.rowText(22), rowOf({}));
    EXPECT_EQ(s.rowText(23), rowOf({{2, kRule}}));
    EXPECT_EQ(s.rowText(24), rowOf({{21, "Use arrows + \x11\xd9 to choose, <ESC> to quit."}}));
    // The hint is 13 + 2 + 26 = 41 characters long and covers columns 21 to 61.
    EXPECT_EQ(coloursOf(s, 24), colours({{21, 41, 'f'}}));
    EXPECT_EQ(s.rowText(25), rowOf({}));
    EXPECT_TRUE(run.sounds.empty());
}

TEST(MenuScreenTest, TitleOfTwentyFourCharactersStartsAtColumn28) {
    const MenuRun run = runMenu(menuOf("ABCDEFGHIJKLMNOPQRSTUVWX", {"One"}), "<Esc>");
    // (80 - 24) / 2 = 28; the title of 20 characters in the test above starts at (80 - 20) / 2 =
    // 30.
    EXPECT_EQ(run.screen.rowText(2), rowOf({{28, "ABCDEFGHIJKLMNOPQRSTUVWX"}}));
}

TEST(MenuScreenTest, EveryMoveKeyMovesTheMarkerWithWrap) {
    struct Case {
        const char* script;
        int choice;
    };
    // The marker starts on entry 1 of three. "<Up> <Up>" wraps to 3 and then goes to 2, while
    // three moves the same way come round to 1. F1 and F2 work through the strings that runMenu
    // has set up.
    const Case cases[] = {
        {"<Down>", 2},
        {"<Right>", 2},
        {"<Space>", 2},
        {"D", 2},
        {"d", 2},
        {"<F1>", 2},
        {"<Up>", 3},
        {"<Left>", 3},
        {"U", 3},
        {"u", 3},
        {"<F2>", 3},
        {"<Down> <Down> <Down>", 1},
        {"<Up> <Up> <Up>", 1},
        {"<Down> <Down>", 3},
        {"<Up> <Down>", 1},
        {"<Up> <Up>", 2},
    };
    const std::string entries[] = {"Take the test", "View the reports", "Erase the results"};
    for (const Case& c : cases) {
        const MenuRun run = runMenu(kThree, std::string(c.script) + " <Esc>");
        ASSERT_EQ(run.outcome.kind, Outcome::Kind::Returned) << c.script;
        EXPECT_EQ(run.answer, std::nullopt) << c.script;
        for (int entry = 1; entry <= 3; ++entry) {
            // The rows without the marker must show blanks at its columns, which proves that each
            // move wiped the old one.
            const std::string marker = entry == c.choice ? "-\x10" : "  ";
            EXPECT_EQ(run.screen.rowText(6 + entry),
                      rowOf({{27, marker}, {30, entries[entry - 1]}}))
                << c.script << ", entry " << entry;
        }
        EXPECT_EQ(coloursOf(run.screen, 6 + c.choice), colours({{27, 2, 'f'}})) << c.script;
        EXPECT_EQ(run.screen.rowText(21), statusRow(entries[c.choice - 1], true)) << c.script;
        EXPECT_EQ(coloursOf(run.screen, 21), statusColours(entries[c.choice - 1])) << c.script;
        EXPECT_TRUE(run.sounds.empty()) << c.script;
    }
}

TEST(MenuScreenTest, SingleEntryKeepsTheMarkerOnItsRow) {
    for (const char* script : {"<Down> <Esc>", "<Up> <Esc>", "<Down> <Up> <Down> <Esc>"}) {
        const MenuRun run = runMenu(menuOf("ONE", {"Only entry"}), script);
        EXPECT_EQ(run.screen.rowText(7), rowOf({{27, "-\x10"}, {30, "Only entry"}})) << script;
        // Row 8 would be the place of a second entry; a marker here would mean that Down had not
        // wrapped.
        EXPECT_EQ(run.screen.rowText(8), rowOf({})) << script;
        EXPECT_EQ(run.screen.rowText(21), statusRow("Only entry", true)) << script;
    }
}

TEST(MenuScreenTest, LoopStatusWipesTheTailOfALongerEntry) {
    // The first entry has 22 characters and ends, with its full stop, at column 40. "Short" and
    // the padded ending reach column 44, so nothing of it is left.
    const MenuRun run = runMenu(menuOf("T", {"A longer entry of text", "Short"}), "<Down> <Esc>");
    EXPECT_EQ(run.screen.rowText(21), statusRow("Short", true));
}

TEST(MenuScreenTest, InvalidKeyTonesAndChangesNoCell) {
    // The reference screen, from a run that sees no key but Esc.
    const MenuRun drawn = runMenu(kThree, "<Esc>");
    // F5 has an empty string after the menu keys are set up: its own code.
    for (const char* key : {"x", "<Home>", "<F5>", "<Tab>"}) {
        const MenuRun run = runMenu(kThree, std::string(key) + " <Esc>");
        // Compares the whole screens, so a status line redrawn in its padded form would fail if
        // any cell came out different.
        EXPECT_TRUE(run.screen == drawn.screen) << key;
        EXPECT_EQ(run.sounds, std::vector<std::string>{"tone 145 3"}) << key;
    }
}

TEST(MenuScreenTest, ConfirmingEntryThreeLeavesTheWaitText) {
    const MenuRun run = runMenu(kThree, "<Down> <Down> <Enter>");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::Returned);
    EXPECT_EQ(run.answer, 3);
    // Entry 3 stands on row 9. The end of the wait text has replaced the marker at columns 27 and
    // 28.
    EXPECT_EQ(run.screen.rowText(9), rowOf({{17, "Now loading: Erase the results"}}));
    EXPECT_EQ(coloursOf(run.screen, 9), colours({{30, 17, 'f'}}));
    EXPECT_EQ(run.screen.rowText(7), rowOf({{30, "Take the test"}}));
    EXPECT_EQ(run.screen.rowText(21), rowOf({{2, "Current choice: Erase the results."}}));
    // The second span is the wiped hint: its 20 spaces were written in colour 15, so the cells are
    // blank but keep that colour.
    EXPECT_EQ(coloursOf(run.screen, 21), colours({{18, 17, 'f'}, {61, 20, 'f'}}));
    // The menu does not go back to colour 7 after Enter, so what is written next starts in 15.
    EXPECT_EQ(run.colourAfter, 15);
}

TEST(MenuScreenTest, EnterConfirmsTheFirstEntryAtOnce) {
    const MenuRun run = runMenu(kThree, "<Enter>");
    EXPECT_EQ(run.answer, 1);
    EXPECT_EQ(run.screen.rowText(7), rowOf({{17, "Now loading: Take the test"}}));
}

TEST(MenuScreenTest, SetUpMenuKeysLeavesSpaceAndUAndEmptiesTheRest) {
    auto console = makeTestConsole("", "CHOOSER");
    // Old strings in all ten keys first, so that a key setUpMenuKeys forgets shows up as "OLD".
    for (int key = 1; key <= 10; ++key) console->setFunctionKey(key, "OLD");
    setUpMenuKeys(*console);
    const std::array<std::string, 10> expected = {" ", "U", "", "", "", "", "", "", "", ""};
    EXPECT_EQ(console->functionKeys(), expected);
}

TEST(MenuScreenTest, EleventhEntryHasNoPlace) {
    MenuScreen menu;
    for (int i = 1; i <= 10; ++i) menu.addEntry("entry " + std::to_string(i));
    try {
        menu.addEntry("entry 11");
        // Leaves the test at once if the eleventh entry is taken, so the checks further down run
        // only after a failure.
        FAIL() << "no failure";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.number(), err::kSubscript);
    }
    // The refused entry must not have been counted, nor have overwritten the tenth.
    EXPECT_EQ(menu.entryCount(), 10);
    EXPECT_EQ(menu.entry(10), "entry 10");
}

TEST(MenuScreenTest, MenuWithoutEntriesIsRefused) {
    // The Enter in the script would confirm an entry if the menu got as far as reading keys.
    const MenuRun run = runMenu(menuOf("EMPTY", {}), "<Enter>");
    EXPECT_EQ(run.outcome.kind, Outcome::Kind::Failure);
    // For a failure, `status` carries the failure number.
    EXPECT_EQ(run.outcome.status, err::kIllegalCall);
}

}  // namespace
}  // namespace proctor
