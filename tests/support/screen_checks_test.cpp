// SPDX-License-Identifier: MIT
#include "tests/support/screen_checks.h"

#include <gtest/gtest.h>

namespace proctor::testing {
namespace {

// Checks the screen checks themselves, on small screens with one piece of text at a known place.
// Both directions matter: a matching screen must pass, and one changed letter, colour or cursor
// position must fail with a message that points to it.
Screen screenWith(int row, int column, const std::string& text, int colour = 7) {
    Screen s;
    s.setColour(colour);
    s.moveCursor(row, column);
    s.writeText(text);
    return s;
}

TEST(ScreenChecks, RowsAndTheirParts) {
    const Screen s = screenWith(17, 3, "Press any key", 15);
    EXPECT_EQ(textAt(s, 17, 3, 5), "Press");
    EXPECT_TRUE(colourAt(s, 17, 3, 13, 15));
    EXPECT_FALSE(colourAt(s, 17, 3, 14, 15)) << "the cell after the text";
    // The text fills columns 3 to 15: 2 cells before it, 13 of colour 15 as 'f', and 65 after it
    // make the 80.
    EXPECT_EQ(coloursOf(s, 17), "77" + std::string(13, 'f') + std::string(65, '7'));
    EXPECT_EQ(rowOf({{3, "Press"}, {10, "key"}}), padded("  Press  key"));
    EXPECT_EQ(padded("ab").size(), 80u);
}

// A check that passed a wrong screen would make every screen test
// worthless; its message must say where the screens part.
TEST(ScreenChecks, FailuresNameTheRowAndBothTexts) {
    const Screen s = screenWith(17, 3, "Press any key");
    EXPECT_TRUE(rowReads(s, 17, rowOf({{3, "Press any key"}})));
    const ::testing::AssertionResult wrong = rowReads(s, 17, rowOf({{3, "Press any kee"}}));
    EXPECT_FALSE(wrong);
    EXPECT_NE(std::string(wrong.message()).find("row 17 reads"), std::string::npos);

    EXPECT_TRUE(sameScreen(s, screenWith(17, 3, "Press any key")));
    const std::string text = sameScreen(s, screenWith(17, 3, "Press any kee")).message();
    EXPECT_NE(text.find("row 17 reads"), std::string::npos) << text;
    // The space after the 1 is needed, since "row 1" alone would also be found in "row 17".
    EXPECT_EQ(text.find("row 1 "), std::string::npos) << "only the rows that differ";
    // The texts are equal here, which is what lets the comparison get as far as the colours.
    const std::string colours = sameScreen(s, screenWith(17, 3, "Press any key", 15)).message();
    EXPECT_NE(colours.find("row 17 has colours"), std::string::npos) << colours;
    Screen moved = s;
    moved.moveCursor(1, 1);
    EXPECT_FALSE(sameScreen(s, moved)) << "the cursor counts";
}

}  // namespace
}  // namespace proctor::testing
