// SPDX-License-Identifier: MIT
#include "common/item_screen.h"

#include <gtest/gtest.h>

#include "console/screen.h"

namespace proctor::item_screen {
namespace {

// What the engine draws in one place must not run into another: a number
// changed here moves the engine and itembank's checks together, and these
// are the relations both rely on.
TEST(ItemScreen, ItemAreaLeavesTheRightPanelAndKeyHelpAlone) {
    const int lastAreaColumn = kStemColumn + kItemAreaWidth - 1;
    for (const Place place :
         {kScore, kModeName, kItemNumber, kClockState, kClockMinutes, kSoundState}) {
        EXPECT_LT(lastAreaColumn, place.column) << place.row;
    }
    EXPECT_EQ(kChoiceColumn + kChoiceWidth - 1, lastAreaColumn);
    EXPECT_GT(kItemAreaTop, kTestLabel.place.row);
    EXPECT_LT(kItemAreaBottom, kKeyHelp.row);
}

TEST(ItemScreen, WindowsHoldTheirTextInsideTheFrameOnTheScreen) {
    for (const Rect window : {kMessageWindow, kInfoWindow}) {
        EXPECT_GE(window.top, 1);
        EXPECT_GE(window.left, 1);
        EXPECT_LE(window.bottom, Screen::kRows);
        EXPECT_LE(window.right, Screen::kColumns);
    }
    // The explanation window lies over the item area's lower rows, its text
    // as wide as a stem.
    EXPECT_GE(kMessageWindow.top, kItemAreaTop);
    EXPECT_LT(kMessageWindow.bottom, kKeyHelp.row);
    EXPECT_GE(kExplanationWidth, kItemAreaWidth);
    // Material rows and columns stand inside the info window's frame.
    EXPECT_GT(kMaterialTop, kInfoWindow.top);
    EXPECT_LT(kMaterialTop + kMaterialRows - 1, kInfoWindow.bottom);
    EXPECT_EQ(kMaterialColumn, kInfoWindow.left + 1);
    EXPECT_EQ(kMaterialColumn + kMaterialColumns, kInfoWindow.right);
    EXPECT_EQ(kMostMaterialLines % kMaterialRows, 0);
}

TEST(ItemScreen, HeaderTitleEndsBeforeTheInfoLabel) {
    EXPECT_EQ(kSectionTitleColumn, kSectionNumber.column);
    EXPECT_LT(kSectionTitleColumn, kInfoKind.column);
    EXPECT_EQ(kInfoKind.row, kSectionNumber.row);
}

}  // namespace
}  // namespace proctor::item_screen
