// SPDX-License-Identifier: MIT
#include "reports/barchart/barchart.h"

#include <gtest/gtest.h>

#include "console/failure.h"
#include "reports/barchart/graph.h"
#include "tests/support/report_data.h"

namespace barchart {
namespace {

using namespace proctor::testing;

// The graph stands on screen when the second key is read.
RecordedRun runGraph(ReportFixture& data, std::string_view script = "x x") {
    data.writeTestNumber(3);
    return runRecorded("BARCHART", script, barchart::run);
}

TEST(BarHeightTest, RoundsDown) {
    struct Case {
        int correct, items, rows;
    };
    // Each case is 20 * correct / items with the fraction dropped: 2 of 3 is 13.33 and gives 13,
    // 44 of 45 is 19.56 and gives 19, 1 of 45 is 0.44 and gives 0. Only a full score reaches 20.
    for (const Case& c : {Case{19, 20, 19}, Case{2, 3, 13}, Case{20, 20, 20}, Case{0, 5, 0},
                          Case{1, 45, 0}, Case{44, 45, 19}, Case{1, 2, 10}}) {
        EXPECT_EQ(barHeight(c.correct, c.items), c.rows) << c.correct << " of " << c.items;
    }
    // No items is a failure of its own, unlike 0 of 5, which is a valid height of 0.
    EXPECT_THROW(barHeight(0, 0), proctor::Failure);
}

// Section 2's file ends one record early, so loading fails with status 62 and the last screen is
// still the loading screen, with the number of the section being read.
TEST(BarchartTest, LoadingScreenShowsTheSectionBeingRead) {
    ReportFixture data({"One", "Two"}, 2);
    data.writeSection(1, {{1, 1}, {1, 1}});
    data.writeSectionBytes(2, " 1 , 1 \r\n");  // one record of two
    const RecordedRun r = runGraph(data);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 62);
    EXPECT_EQ(textAt(r.last, 12, 32, 19), "One moment, please.");
    EXPECT_EQ(textAt(r.last, 14, 26, 31), "Now loading section # 2 data...");
    // The number is written with a blank before it from column 47, so its digit stands at 48. It
    // alone is bright; the text around it keeps colour 7.
    EXPECT_EQ(r.last.cell(14, 48).colour, 15);
    EXPECT_EQ(r.last.cell(14, 26).colour, 7);
}

TEST(BarchartTest, PromptThenFrameThenBackToTheReportsMenu) {
    ReportFixture data({"Reading", "Writing"}, 1);
    data.writeSection(1, {{1, 2}});
    data.writeSection(2, {{2, 2}});
    const RecordedRun r = runGraph(data);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(r.outcome.program, "OUTCOMES");
    // One screen is recorded for each key read: the prompt first, then the graph.
    ASSERT_EQ(r.screens.size(), 2u);
    const proctor::Screen& prompt = r.screens[0];
    EXPECT_EQ(textAt(prompt, 12, 26, 28), "Press any key to view graph.");
    EXPECT_EQ(prompt.cell(12, 26).colour, 7);
    EXPECT_EQ(prompt.cell(12, 32).colour, 15);
    EXPECT_EQ(prompt.cell(12, 39).colour, 7);
    EXPECT_EQ(textAt(prompt, 14, 24, 33), "After viewing graph, press a key.");

    const proctor::Screen& g = r.screens[1];
    // The axis character, on each of the twenty rows a bar can fill.
    for (int row = 3; row <= 22; ++row) EXPECT_EQ(g.charAt(row, 6), 180) << row;
    for (int k = 1; k <= 10; ++k) {
        // The labels stand on every second row, as a row is worth 5 %: 10 on row 21, up to 100 on
        // row 3. The number form starts with a blank, so the first digit is in column 2.
        const std::string label = proctor::numberForm(10 * k);
        EXPECT_EQ(textAt(g, 23 - 2 * k, 1, static_cast<int>(label.size())), label) << k;
        EXPECT_EQ(g.cell(23 - 2 * k, 2).colour, 15);
    }
    EXPECT_EQ(textAt(g, 2, 1, 80), std::string(75, '\xC4') + "     ");
    // Five blanks, the corner under the axis in column 6, 70 line characters to column 76 and four
    // blanks make up the 80 columns.
    EXPECT_EQ(textAt(g, 23, 1, 80), "     \xC0" + std::string(70, '\xC4') + "    ");
    EXPECT_EQ(textAt(g, 1, 3, 1), "%");
    EXPECT_EQ(textAt(g, 1, 27, 29), "Test Number 3 - Results Graph");

    // After the second key the graph is gone: row 1, which held the title, is blank, and only the
    // notice is looked for before the hand-off.
    EXPECT_EQ(textAt(r.last, 12, 28, 21), "One moment, please...");
    EXPECT_EQ(textAt(r.last, 1, 1, 80), std::string(80, ' '));
}

TEST(BarchartTest, BarHeightsColoursAndNames) {
    ReportFixture data({"First", "Second", "Third", "Fourth"}, 2);
    data.writeSection(1, {{10, 10}, {9, 10}});  // 19 of 20
    // The second topic has no items, which is allowed as long as the section as a whole has some:
    // 2 of 3 remains.
    data.writeSection(2, {{2, 3}, {0, 0}});     // 13 rows, 10 to 22
    data.writeSection(3, {{0, 3}, {0, 2}});     // none right
    data.writeSection(4, {{4, 4}, {1, 1}});     // all right
    const RecordedRun r = runGraph(data);
    const proctor::Screen& g = r.screens.at(1);
    struct Bar {
        int top;  // first row of the bar
        int colour;
        const char* name;
    };
    // A bar ends on row 22, so its first row is 23 less its height: 19 rows start at 4, 13 at 10
    // and 20 at 3. The section with none right still takes row 22 for its text.
    const Bar bars[] = {{4, 7, "First"}, {10, 15, "Second"}, {22, 7, "Third"}, {3, 15, "Fourth"}};
    for (int s = 1; s <= 4; ++s) {
        const Bar& b = bars[s - 1];
        // Bars start at columns 7, 17, 27 and 37; names start one column further right.
        const int left = 10 * s - 3;
        for (int row = 3; row <= 22; ++row) {
            // Every row is compared, the blank ones above a bar too, so a bar one row too high or
            // too low fails. The text is 9 characters wide, a bar 8.
            const std::string expected = s == 3 && row == 22 ? "0 Correct"
                                         : row >= b.top      ? std::string(8, '\xDB')
                                                             : std::string(8, ' ');
            EXPECT_EQ(textAt(g, row, left, static_cast<int>(expected.size())), expected)
                << "section " << s << " row " << row;
        }
        EXPECT_EQ(g.cell(22, left).colour, b.colour) << s;
        EXPECT_EQ(textAt(g, 24, 10 * s - 2, static_cast<int>(std::string(b.name).size())), b.name);
        EXPECT_EQ(g.cell(24, 10 * s - 2).colour, b.colour) << s;
    }
    EXPECT_EQ(textAt(g, 21, 27, 9), std::string(9, ' '));  // "0 Correct" is one row
}

// The file for section 2 is well formed and loads, but its items add up to 0. The failure, status
// 11, comes only when its bar height is worked out.
TEST(BarchartTest, SectionWithoutItemsEndsTheProgram) {
    ReportFixture data({"One", "Two"}, 1);
    data.writeSection(1, {{1, 1}});
    data.writeSection(2, {{0, 0}});
    const RecordedRun r = runGraph(data);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 11);
}

// A test without topics (an Aiken import) has no category records: the
// bars are the sections' scores from their indexes, and a section whose
// results file holds only empty places (never taken, or erased) has none
// right, whatever attempt its index still remembers.
TEST(BarchartTest, TestWithoutTopicsShowsTheSectionScores) {
    ReportFixture data({"First", "Second", "Third"}, 0);
    // Writes a section's index by hand, the item count on the two lines after the title and the
    // number correct on the line after those. The other values are the same for every section.
    const auto index = [&](int section, int items, int correct) {
        writeFile(data.dataDir() + "/SECTIDX." + std::to_string(section),
                  "Title\r\n " + std::to_string(items) + "\r\n " + std::to_string(items) + "\r\n " +
                      std::to_string(correct) + "\r\n 50\r\n 0 \r\n 5 \r\nTest\r\n");
    };
    // 5 of 10 gives 10 rows, so the bar starts on row 13.
    index(1, 10, 5);
    data.writeSection(1, {}, {1, 3, 5, 7, 9});
    index(2, 4, 4);
    // An empty list has no empty places in it, so the section counts as taken and its 4 of 4 fills
    // all 20 rows.
    data.writeSection(2, {});
    index(3, 8, 7);
    // The 45 zeros are the empty places. The index says 7 of 8, which would be 17 rows from row 6,
    // but the section must show none right.
    data.writeSection(3, {}, std::vector<int>(45, 0));
    const RecordedRun r = runGraph(data);
    ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff) << r.outcome.status;
    const proctor::Screen& g = r.screens.at(1);
    const int tops[] = {13, 3, 22};  // 10 rows, 20 rows, the none-right row
    for (int s = 1; s <= 3; ++s) {
        const int left = 10 * s - 3;
        for (int row = 3; row <= 22; ++row) {
            const std::string expected = s == 3 && row == 22  ? "0 Correct"
                                         : row >= tops[s - 1] ? std::string(8, '\xDB')
                                                              : std::string(8, ' ');
            EXPECT_EQ(textAt(g, row, left, static_cast<int>(expected.size())), expected)
                << "section " << s << " row " << row;
        }
    }
}

// Section 2 has no results file at all, so loading fails with status 53 before the prompt is
// reached.
TEST(BarchartTest, MissingResultsFileEndsTheProgram) {
    ReportFixture data({"One", "Two"}, 1);
    data.writeSection(1, {{1, 1}});
    const RecordedRun r = runGraph(data);
    EXPECT_EQ(r.outcome.kind, Outcome::Kind::Failure);
    EXPECT_EQ(r.outcome.status, 53);
}

TEST(BarchartTest, SevenSectionsStandTenColumnsApart) {
    std::vector<std::string> names;
    for (int s = 1; s <= 7; ++s) names.push_back("Name" + std::to_string(s));
    ReportFixture data(names, 1);
    for (int s = 1; s <= 7; ++s) data.writeSection(s, {{1, 1}});
    const RecordedRun r = runGraph(data);
    const proctor::Screen& g = r.screens.at(1);
    // Five blanks and the axis fill columns 1 to 6; each section then adds an 8-column bar and 2
    // blanks, which brings seven sections to column 76.
    std::string expected22 = "     \xB4";
    std::string expected24;
    for (int s = 1; s <= 7; ++s) {
        expected22 += std::string(8, '\xDB') + "  ";
        // The first name follows seven blanks and starts in column 8. Each name has 5 characters,
        // so 5 more blanks bring the next one 10 columns on, to 18.
        expected24 += std::string(s == 1 ? 7 : 5, ' ') + names[s - 1];
    }
    EXPECT_EQ(g.rowText(22), expected22.substr(0, 76) + "    ");
    EXPECT_EQ(g.rowText(24).substr(0, expected24.size()), expected24);
    EXPECT_EQ(g.cell(22, 67).colour, 7);  // the seventh bar
    EXPECT_EQ(g.cell(22, 57).colour, 15);
}

// The cells of `row` right of the axis as runs of non-blank characters.
struct CellRun {
    int first, last, colour;
    std::string text;
};
// Only a blank ends a run, and a run keeps the colour of its first cell. Two bars or names that
// touch therefore merge into one run, and the count of runs comes out too low.
std::vector<CellRun> runsOf(const proctor::Screen& s, int row) {
    std::vector<CellRun> runs;
    // Starts right of the axis in column 6, which would otherwise be a run of its own or join the
    // first bar.
    for (int column = 7; column <= 80; ++column) {
        const proctor::Cell& cell = s.cell(row, column);
        if (cell.ch == ' ') continue;
        if (!runs.empty() && runs.back().last == column - 1) {
            runs.back().last = column;
            runs.back().text += static_cast<char>(cell.ch);
        } else {
            runs.push_back(
                {column, column, cell.colour, std::string(1, static_cast<char>(cell.ch))});
        }
    }
    return runs;
}

TEST(BarchartTest, EightToTenSectionsFitWithoutOverlapping) {
    for (int n = 8; n <= 10; ++n) {
        std::vector<std::string> names;
        // Longer than any place for a name here, so each one is cut, and without blanks, so a cut
        // name stays a single run.
        for (int s = 1; s <= n; ++s) names.push_back(std::to_string(s) + "-Section-long");
        ReportFixture data(names, 1);
        // Sections 3, 6 and 9 get none right and show the narrow text; the others get s of 10, so
        // with ten sections the last bar is full height.
        for (int s = 1; s <= n; ++s) data.writeSection(s, {{s % 3 == 0 ? 0 : s, 10}});
        const RecordedRun r = runGraph(data);
        ASSERT_EQ(r.outcome.kind, Outcome::Kind::HandOff) << n;
        const proctor::Screen& g = r.screens.at(1);
        EXPECT_EQ(textAt(g, 1, 27, 29), "Test Number 3 - Results Graph") << n;
        // Every section has its bar (or its none-right text) on row 22,
        // and its name on row 24: n separate runs, colours alternating up
        // to the seventh, whose colour the later sections keep.
        for (int row : {22, 24}) {
            const std::vector<CellRun> runs = runsOf(g, row);
            ASSERT_EQ(static_cast<int>(runs.size()), n) << n << " sections, row " << row;
            for (int s = 1; s <= n; ++s) {
                const CellRun& run = runs[static_cast<size_t>(s - 1)];
                const int colour = s <= 7 && s % 2 == 0 ? 15 : 7;
                EXPECT_EQ(run.colour, colour) << n << " row " << row << " " << s;
                if (row == 24) {
                    // Found at position 0, so the text shown must be the beginning of the
                    // section's name.
                    EXPECT_EQ(names[static_cast<size_t>(s - 1)].rfind(run.text, 0), 0u)
                        << n << " name " << s << ": " << run.text;
                    // Nine or ten sections leave 70 / 10 = 7 or 70 / 9 = 7 columns each, of which
                    // a name may use 6; eight sections leave it 7.
                    EXPECT_GE(run.text.size(), 6u) << n << " name " << s;
                }
            }
            EXPECT_LE(runs.back().last, 80);
        }
        // Higher rows of a bar stand within its foot: no bar spreads into
        // its neighbour.
        const std::vector<CellRun> feet = runsOf(g, 22);
        for (int row = 3; row < 22; ++row) {
            for (const CellRun& run : runsOf(g, row)) {
                bool within = false;
                for (const CellRun& foot : feet) {
                    // Both ends must lie within the same foot; a run that reached over two feet
                    // would be within neither.
                    within |= run.first >= foot.first && run.last <= foot.last;
                }
                EXPECT_TRUE(within) << n << " row " << row << " column " << run.first;
            }
        }
    }
}

}  // namespace
}  // namespace barchart
