// SPDX-License-Identifier: MIT
#include "tools/itembank/source/text_file_check.h"

#include <gtest/gtest.h>

#include "tools/itembank/shared/diagnostics_test_fixture.h"

namespace itembank {
namespace {

// The name also serves as the path shown, so expected messages open with it, as in "PARMS.TXT:4:".
// An empty string back means nothing was reported.
std::string check(const std::string& name, const std::vector<std::string>& lines) {
    Diagnostics diagnostics;
    checkTextFile(name, lines, name, diagnostics);
    return messages(diagnostics);
}

std::vector<std::string> parms(const std::string& sections, int names,
                               const std::string& categories) {
    std::vector<std::string> lines = {"Title:", "Practice", "Sections:", sections, "Names:"};
    for (int i = 0; i < names; ++i) lines.push_back("Section " + std::to_string(i + 1));
    lines.insert(lines.end(), {"Categories:", categories, "Prefix:", ""});
    return lines;
}

TEST(TextFileCheck, ParmsGroupsMustBeWhole) {
    EXPECT_EQ(check("PARMS.TXT", parms(" 3 ", 3, "8")), "");
    std::vector<std::string> twice = parms("1", 1, "2");
    const std::vector<std::string> second = parms("2", 2, "3");
    twice.insert(twice.end(), second.begin(), second.end());
    EXPECT_EQ(check("PARMS.TXT", twice), "");

    std::vector<std::string> trailing = parms("3", 3, "8");
    trailing.push_back("");
    EXPECT_EQ(check("PARMS.TXT", trailing),
              "PARMS.TXT:13: the file ends before the section count of the group starting at line "
              "13 (error 62 in every program)\n");
    // Three sections claimed with two names gives 11 lines where 9 + 3 are needed.
    EXPECT_EQ(check("PARMS.TXT", parms("3", 2, "8")),
              "PARMS.TXT:11: the file ends inside the group starting at line 1; it needs 12 lines "
              "(the last is the data path prefix, empty for the current directory)\n");
    std::vector<std::string> shortSecond = parms("1", 1, "2");
    shortSecond.insert(shortSecond.end(), {"Title:", "Practice", "Sections:", "1", "Names:"});
    EXPECT_EQ(check("PARMS.TXT", shortSecond),
              "PARMS.TXT:15: the file ends inside the group starting at line 11; it needs 10 lines "
              "(an empty last line starts a group of its own)\n");
    // The names match the count here, so just the limit can fail.
    EXPECT_EQ(check("PARMS.TXT", parms("11", 11, "8")),
              "PARMS.TXT:4: section count 11 is more than 10\n");
    EXPECT_EQ(check("PARMS.TXT", parms("1", 1, "46")),
              "PARMS.TXT:8: category count 46 is more than 45\n");
}

TEST(TextFileCheck, NamesAndTitlesThatWouldBreakTheScreenAreErrors) {
    // 28 characters is the most that leaves the percentage clear.
    EXPECT_EQ(check("CATNAMES", {"Algebra", std::string(28, 'a')}), "");
    // From column 45 a name has 80 - 45 + 1 = 36 columns. 37 characters draw the error alone, not
    // the warning for passing 28 as well.
    EXPECT_EQ(check("CATNAMES", {std::string(29, 'b'), std::string(37, 'c')}),
              "CATNAMES:1: warning: topic name is 29 characters; its percentage is written over "
              "it from character 29\n"
              "CATNAMES:2: topic name is 37 characters; in the reports' right column it runs past "
              "column 80 (at most 36, 28 before its percentage)\n");
    EXPECT_EQ(check("TITLE", {std::string(80, 't')}), "");
    EXPECT_EQ(check("TITLE", {std::string(81, 't')}),
              "TITLE:1: the title is 81 characters; the menu's row has 80 columns\n");
}

// The programs read a count line as a number field: a blank line is
// skipped, and whatever follows the number on its line is read as the next
// line, so the rest of the group is shifted by one.
TEST(TextFileCheck, ParmsCountLinesAreReadAsTheProgramsReadThem) {
    // A blank, overflowing or negative section count ends the check before the group's length is
    // measured, so the number of names is free in those cases. "none" draws a warning, counts as 0
    // and lets the check go on. 2.5 and 1.6 both round to 2, which the two names bear out: another
    // result would change the length needed.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {parms("", 0, "8"),
         "PARMS.TXT:4: the section count line is empty; every program would read the next line "
         "as the count\n"},
        {parms("  ", 0, "8"),
         "PARMS.TXT:4: the section count line is empty; every program would read the next line "
         "as the count\n"},
        {parms("2", 2, ""),
         "PARMS.TXT:9: the category count line is empty; every program would read the next line "
         "as the count\n"},
        {parms("2 3", 2, "8"),
         "PARMS.TXT:4: the section count line holds more than a number; every program would read "
         "what follows it as the next line\n"},
        {parms("2,", 2, "8"),
         "PARMS.TXT:4: the section count line holds more than a number; every program would read "
         "what follows it as the next line\n"},
        {parms("-1", 0, "8"), "PARMS.TXT:4: section count -1 is less than 0\n"},
        {parms("1", 1, "-2"), "PARMS.TXT:8: category count -2 is less than 0\n"},
        {parms("1", 1, "none"),
         "PARMS.TXT:8: warning: the category count line holds no number; every program reads 0\n"},
        // Digits with text stuck to them are one field: the text goes with it.
        {parms("2abc", 2, "8"), ""},
        // A count with a fraction is rounded as the programs round it.
        {parms("2.5", 2, "8"), ""},
        {parms("1.6", 2, "8"), ""},
    };
    // Whatever the number of names, index 3 is the section count and the third line from the end
    // the category count, so a failure shows both.
    for (const auto& [lines, expected] : cases) {
        EXPECT_EQ(check("PARMS.TXT", lines), expected)
            << lines[3] << " / " << lines[lines.size() - 3];
    }
}

TEST(TextFileCheck, ScreensHoldAt25Lines) {
    // Text on row 23 is no fault in the test shell; the warning about the prompt is for notices
    // alone.
    std::vector<std::string> full(25, "x"), over(26, "x");
    EXPECT_EQ(check("TSTSHLL.1", full), "");
    full[22] = over[22] = "";  // the notice's row 23 is the prompt's
    EXPECT_EQ(check("NOTICE.2", full), "");
    EXPECT_EQ(check("TSTSHLL.1", over),
              "TSTSHLL.1:26: TSTSHLL.1 has 26 lines; the screen has 25 rows (the engine stops on "
              "line 26)\n");
    EXPECT_EQ(check("NOTICE.0", over),
              "NOTICE.0:26: NOTICE.0 has 26 lines; the screen has 25 rows (the engine stops on "
              "line 26)\n");
    // LOGO is not held to the screen's rows, so 26 lines pass.
    EXPECT_EQ(check("LOGO", over), "");
}

// The engine writes line k of a screen file at row k without a line end:
// after column 80 the cursor goes on at the next row, and on row 24 that
// scrolls the whole screen up a row.
TEST(TextFileCheck, ScreenLinesFitTheirRows) {
    // Full 80-column lines are accepted on every row but 24, row 25 included.
    std::vector<std::string> shell(25, std::string(80, 'x'));
    shell[23] = std::string(79, 'x');
    EXPECT_EQ(check("TSTSHLL.1", shell), "");
    // Exactly 80 characters on row 24 draws the scrolling message; 81 on any row draws the width
    // message instead. Both come in line order.
    shell[23] = std::string(80, 'x');
    shell[2] = std::string(81, 'x');
    EXPECT_EQ(check("TSTSHLL.1", shell),
              "TSTSHLL.1:3: line 3 is 81 characters wide; the screen has 80 columns (the rest goes "
              "on at column 1 of the next row)\n"
              "TSTSHLL.1:24: line 24 reaches column 80, which scrolls the screen up a row; leave "
              "its last column empty\n");
    std::vector<std::string> notice(24, "");
    notice[22] = "Read this";
    EXPECT_EQ(check("NOTICE.3", notice),
              "NOTICE.3:23: warning: line 23 is written over by the loading message and the "
              "prompt; a notice of up to 22 lines stays whole\n");
    // Spaces alone count as an empty row 23.
    notice[22] = "  ";
    EXPECT_EQ(check("NOTICE.3", notice), "");
    EXPECT_EQ(check("LOGO", {std::string(90, 'x')}), "");
}

}  // namespace
}  // namespace itembank
