// SPDX-License-Identifier: MIT
#include "chooser/exit_path.h"

#include "chooser/chooser_test_fixture.h"

namespace chooser::testing {
namespace {

// Leaves the menu with Esc and checks both ways out. Either TOPSHELF starts with the function keys
// already set, or it is missing and the exit message ends the package with status 0.
TEST_F(ChooserTest, EscSetsTheShellKeysAndStartsTopShelf) {
    const ChooserRun run = runChooser("<Esc>");
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(run.outcome.program, "TOPSHELF");
    EXPECT_TRUE(run.outcome.leavesPackage) << "the site's menu gets no signal of ours blocked";
    const std::array<std::string, 10> expected = {"LIST ", "RUN\r", "LOAD\"", "SAVE\"", "",
                                                  "",      "",      "",       "",       ""};
    EXPECT_EQ(run.functionKeys, expected);
}

TEST_F(ChooserTest, EscWithTopShelfMissingShowsTheExitMessage) {
    const ChooserRun run = runChooser("<Down> <Esc>", {"TOPSHELF"});
    ASSERT_EQ(run.outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(run.outcome.status, 0);
    EXPECT_EQ(run.screen.rowText(1), rowOf({{1, "ZOR'SAMPLE TEST exited."}}));
    for (int r = 2; r <= 25; ++r) EXPECT_EQ(run.screen.rowText(r), rowOf({})) << r;
    // The message takes row 1 and the empty line row 2, so the cursor rests at the start of row 3.
    EXPECT_EQ(run.screen.cursorRow(), 3);
    EXPECT_EQ(run.screen.cursorColumn(), 1);
    // The keys are set before the start is tried, so they remain set even when TOPSHELF is
    // missing.
    EXPECT_EQ(run.functionKeys[0], "LIST ");
}

}  // namespace
}  // namespace chooser::testing
