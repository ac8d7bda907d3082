// SPDX-License-Identifier: MIT
#include "tools/itembank/source/item_check.h"

#include <gtest/gtest.h>

#include "tests/support/test_files.h"
#include "tools/itembank/shared/diagnostics_test_fixture.h"

namespace itembank {
namespace {

// Lines 1-2 are the section header; the item starts on line 3 and its
// stem on line 8.
std::string section(const std::string& body) {
    return "section 1\ntitle: Short\n" + body;
}

std::string item(const std::string& stem, const std::string& choices,
                 const std::string& fields = "key: B\ncategory: 3\ninfo: 0\n",
                 const std::string& explanations = "explain A:\n|\n|a\nexplain B:\n|\n|b\n") {
    return "item 1\n" + fields + "stem:\n" + stem + "choices:\n" + choices + explanations;
}

std::string lines(int count, const std::string& text) {
    std::string out;
    for (int i = 0; i < count; ++i) out += "|" + text + "\n";
    return out;
}

std::string check(const std::string& text, CheckOptions options = {}) {
    Diagnostics diagnostics;
    const SectionSource source = parseItemSource("s", text, diagnostics);
    checkSection(source, options, diagnostics);
    return messages(diagnostics);
}

const std::string kTwoChoices = "|A. one\n|B. two\n";

TEST(ItemCheck, AnItemThatShowsAsWrittenPassesQuietly) {
    EXPECT_EQ(check(section(item("|Which?\n", kTwoChoices))), "");
    // Widest lines, 14 + 1 + 2 rows, 7 explanation lines: all still fit.
    EXPECT_EQ(check(section(item(
                  lines(14, std::string(65, 'w')), "|A. " + std::string(59, 'x') + "\n|B.\n",
                  "key: A\ncategory: 0\n",
                  "explain A:\n|\n" + lines(5, std::string(66, 'e')) + "|\nexplain B:\n|\n|b\n"))),
              "");
}

TEST(ItemCheck, ReportsWhatWouldNotShowAsWritten) {
    struct Case {
        const char* name;
        std::string text;
        std::string messages;
    } cases[] = {
        {"stem too wide", section(item("|" + std::string(66, 's') + "\n", kTwoChoices)),
         "s:8: stem line is 66 characters wide; at most 65 show\n"},
        {"choice too wide", section(item("|Q\n", "|A. " + std::string(60, 'c') + "\n|B. two\n")),
         "s:10: choice line is 63 characters wide; at most 62 show\n"},
        {"explanation too wide",
         section(item("|Q\n", kTwoChoices, "key: B\ncategory: 3\n",
                      "explain A:\n|\n|" + std::string(67, 'e') + "\nexplain B:\n|\n|b\n")),
         "s:13: explanation line is 67 characters wide; at most 66 show\n"},
        {"rows beyond 20", section(item(lines(10, "stem"), lines(7, "   more") + kTwoChoices)),
         "s:3: stem (10 lines), a blank row and choices (9 lines) take 20 rows; rows 4-20 hold "
         "17\n"},
        {"too many stem lines", section(item(lines(15, "s"), kTwoChoices)),
         "s:7: stem has 15 lines; an item holds at most 14\n"
         "s:3: stem (15 lines), a blank row and choices (2 lines) take 18 rows; rows 4-20 hold "
         "17\n"},
        {"explanation over 7 lines",
         section(item("|Q\n", kTwoChoices, "key: B\ncategory: 3\n",
                      "explain A:\n|\n" + lines(5, "e") + "|\n|\nexplain B:\n|\n|b\n")),
         "s:11: explanation A has 8 lines; the window shows 7\n"},
        {"letter without its dot", section(item("|Q\n", "|A. one\n|B two\n")),
         "s:11: choice B has no \".\" after its letter\n"},
        {"letters out of order", section(item("|Q\n", "|A. one\n|C. three\n|B. two\n")),
         "s:9: choice C is not found at column 6 below the one before it, so no choice from C on "
         "is offered\n"},
        {"missing A", section(item("|Q\n", "|B. two\n|C. three\n", "key: C\ncategory: 1\n")),
         "s:8: choice A is not found at column 6 below the one before it, so no choice from A on "
         "is offered\n"
         "s:8: the engine finds 0 choices; every item needs at least \"A.\" and \"B.\" lines\n"
         "s:4: key C is outside the choices found (none)\n"},
        {"indented choice letters", section(item("|Q\n", "| A. one\n| B. two\n")),
         "s:9: the engine finds 0 choices; every item needs at least \"A.\" and \"B.\" lines "
         "(line 10 starts with a space; a choice line starts with its letter)\n"
         "s:4: key B is outside the choices found (none)\n"},
        {"small choice letters", section(item("|Q\n", "|a. one\n|b. two\n")),
         "s:9: the engine finds 0 choices; every item needs at least \"A.\" and \"B.\" lines "
         "(line 10 starts with \"a.\"; choice letters are capitals)\n"
         "s:4: key B is outside the choices found (none)\n"},
        {"stem letter taken as a choice", section(item("|   A stem line\n", kTwoChoices)),
         "s:8: choice A would be found on row 4 (stem line 1, column 6) instead of its choice "
         "line\n"},
        {"continuation taken as a choice",
         section(item("|Q\n", "|A. one\n|B. two\n|C. three, and\n|D-shaped\n",
                      "key: D\ncategory: 1\n")),
         "s:12: choice D has no \".\" after its letter\n"
         "s:3: warning: choice C has no explanation\n"
         "s:3: warning: choice D has no explanation\n"},
        {"key beyond the choices", section(item("|Q\n", kTwoChoices, "key: E\ncategory: 1\n")),
         "s:4: key E is outside the choices found (A-B)\n"},
        {"category beyond 45", section(item("|Q\n", kTwoChoices, "key: A\ncategory: 46\n")),
         "s:5: category 46 is outside 0-45 (the most a test can have)\n"},
        {"markers inside blocks",
         section(item("|$\n|$$\n", "|A. one\n|B. two\n|$$\n", "key: B\ncategory: 3\n",
                      "explain A:\n|\n|$\nexplain B:\n|\n|b\n")),
         "s:7: a stem line \"$\" would end the stem early\n"
         "s:12: a choice line \"$$\" would end the choices early\n"
         "s:15: an explanation line \"$\" would end the explanation early\n"},
        {"empty explanation of a choice found",
         section(item("|Q\n", kTwoChoices, "key: A\ncategory: 1\n", "explain A:\n|\n|a\n")),
         "s:3: warning: choice B has no explanation\n"},
        {"text on the window frame",
         section(item("|Q\n", kTwoChoices, "key: B\ncategory: 3\n",
                      "explain A:\n|top\n|2\n|3\n|4\n|5\n|6\n|bottom\nexplain B:\n|\n|b\n")),
         "s:12: warning: explanation A line 1 is written over the message window's frame (row "
         "15); leave it empty\n"
         "s:18: warning: explanation A line 7 is written over the message window's frame (row "
         "21); leave it empty\n"},
        {"long title", "section 1\ntitle: A title that is far too long\n",
         "s:2: warning: title is 28 characters; from column 35 only 20 show before the info "
         "label at column 55\n"},
        {"title past the screen's edge",
         "section 1\ntitle: A section title long enough to run on past column 80\n",
         "s:2: title is 52 characters; from column 35 it runs past column 80 into row 3 (at most "
         "46; 20 show before the info label at column 55)\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(check(c.text), c.messages) << c.name;
}

TEST(ItemCheck, MoreThan45ItemsIsAnError) {
    std::string text = section("");
    for (int k = 1; k <= 46; ++k) text += item("|Q\n", kTwoChoices);
    const std::string out = check(text);
    EXPECT_EQ(out, "s:" + std::to_string(3 + 45 * 15) + ": more than 45 items in a section\n");
}

TEST(ItemCheck, CategoriesAreBoundedByTheGivenCount) {
    CheckOptions options;
    options.categoryCount = 8;
    options.categoryCountFrom = "PARMS.TXT";
    EXPECT_EQ(check(section(item("|Q\n", kTwoChoices, "key: A\ncategory: 8\n")), options), "");
    EXPECT_EQ(check(section(item("|Q\n", kTwoChoices, "key: A\ncategory: 9\n")), options),
              "s:5: category 9 is outside 0-8 (the category count of PARMS.TXT)\n");
}

TEST(ItemCheck, MaterialFilesMustExistAndFitTheWindow) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Past 20 lines the window pages the file, up to 200 lines.
    std::string pages, tooLong;
    for (int i = 0; i < 200; ++i) pages += "line\r\n";
    tooLong = pages + "one more\r\n";
    proctor::testing::writeFile(dir + "/FP.7", pages);
    proctor::testing::writeFile(dir + "/fp.250", tooLong);  // found without regard to case
    proctor::testing::writeFile(dir + "/FP.234", "short\n");
    CheckOptions options;
    options.materialDirs = {dir};
    const auto withInfo = [](int code) {
        return section(
            item("|Q\n", kTwoChoices, "key: A\ncategory: 1\ninfo: " + std::to_string(code) + "\n"));
    };
    EXPECT_EQ(check(withInfo(7), options), "");
    EXPECT_EQ(check(withInfo(1234), options), "");  // the last three digits
    EXPECT_EQ(check(withInfo(250), options),
              "s:6: FP.250 has 201 lines; the info window shows at most 200, 20 a page\n");
    EXPECT_EQ(check(withInfo(12), options), "s:6: FP.12 is missing (looked in " + dir + ")\n");
    EXPECT_EQ(check(withInfo(-1), options),
              "s:6: info code -1 is negative (0 for none, else an FP. file number)\n");

    // Lines go at column 3 inside the frame of columns 2-79: 76 fit. A
    // source file counts characters, a DOS file bytes.
    std::string boxes;
    for (int i = 0; i < 76; ++i) boxes += "═";
    proctor::testing::writeFile(dir + "/FP.8",
                                boxes + "\n" + std::string(76, 'x') + "\r\n\xCD\xCD\n");
    EXPECT_EQ(check(withInfo(8), options), "");
    proctor::testing::writeFile(dir + "/FP.9", "fits\n" + std::string(77, 'y') + "\n");
    EXPECT_EQ(check(withInfo(9), options),
              "s:6: FP.9 line 2 is 77 characters wide; the info window shows 76 (columns 3-78)\n");
}

TEST(ItemCheck, TheTestShellTakesPartInFindingChoices) {
    CheckOptions options;
    options.shellLines.assign(25, "");
    options.shellLines[21] = "     C. a letter in the shell's column 6";
    // Two choices in the item; the engine goes on down and finds a C in the shell.
    EXPECT_EQ(check(section(item("|Q\n", kTwoChoices)), options),
              "s:9: choice C would be found on row 22 (the test shell, column 6); no choice line "
              "starts with C\n"
              "s:3: warning: choice C has no explanation\n");
}

}  // namespace
}  // namespace itembank
