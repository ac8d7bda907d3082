/*
 * Compares the diagnostics checkTextFile gives with their exact expected text, the empty string
 * standing for a file with nothing to report. A case builds a file's lines in memory and passes
 * them through check, so no file is read. PARMS.TXT is tried with whole, short and overlong groups
 * and with counts one past their limits; screens are tried at 25 and 26 lines.
 */
#include "tools/itembank/text_file_check.h"

#include <gtest/gtest.h>

namespace itembank {
namespace {

std::string check(const std::string& name, const std::vector<std::string>& lines) {
    Diagnostics diagnostics;
    checkTextFile(name, lines, name, diagnostics);
    std::string out;
    for (const Diagnostic& d : diagnostics.list()) out += formatDiagnostic(d) + "\n";
    return out;
}

// One group is 9 + names lines long, so 3 names make 12. The count line and the number of names
// are given apart, so that a test can make them disagree.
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
    EXPECT_EQ(check("PARMS.TXT", parms("3", 2, "8")),
              "PARMS.TXT:11: the file ends inside the group starting at line 1; it needs 12 lines "
              "(an empty last line starts a group of its own)\n");
    EXPECT_EQ(check("PARMS.TXT", parms("11", 11, "8")),
              "PARMS.TXT:4: section count 11 is more than 10\n");
    EXPECT_EQ(check("PARMS.TXT", parms("1", 1, "46")),
              "PARMS.TXT:8: category count 46 is more than 45\n");
}

TEST(TextFileCheck, ScreensHoldAt25Lines) {
    const std::vector<std::string> full(25, "x"), over(26, "x");
    EXPECT_EQ(check("TSTSHLL.1", full), "");
    EXPECT_EQ(check("NOTICE.2", full), "");
    EXPECT_EQ(check("TSTSHLL.1", over),
              "TSTSHLL.1:26: TSTSHLL.1 has 26 lines; the screen has 25 rows (the engine stops on "
              "line 26)\n");
    EXPECT_EQ(check("NOTICE.0", over),
              "NOTICE.0:26: NOTICE.0 has 26 lines; the screen has 25 rows (the engine stops on "
              "line 26)\n");
    // The 25-line limit goes by file name: LOGO may be longer.
    EXPECT_EQ(check("LOGO", over), "");
}

}  // namespace
}  // namespace itembank
