#include "engine/quit_dialog.h"

#include <gtest/gtest.h>

#include "common/screen_layout.h"
#include "engine/section_end_fixture.h"

namespace examrun {
namespace {

using proctor::testing::Outcome;
using testing::SectionEnd;
using testing::textAt;

// Items from..to of the section marked missed, the rest not.
std::array<int, proctor::limits::kItems + 1> missedFrom(int from, int to) {
    std::array<int, proctor::limits::kItems + 1> flags{};
    for (int i = from; i <= to; ++i) flags[static_cast<size_t>(i)] = 1;
    return flags;
}

void onItem(SectionEnd& run, int item, int state) {
    run.state.currentItem = item;
    run.state.itemsPresented = item;
    run.state.itemState = state;
}

Outcome runQuitDialog(SectionEnd& run) {
    return proctor::testing::runToEnd(run.console(),
                                      [&](proctor::Console&) { QuitDialog(run.state); });
}

TEST(QuitDialog, DeclineClosesTheDialogAndTheClockGoesOn) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        SectionEnd run("n");
        run.state.soundFlag = sound;
        testing::fillItemScreen(run.console());
        const proctor::Screen before = run.screen();
        run.recordScreensAtKeys();
        onItem(run, 5, 1);

        const Outcome outcome = runQuitDialog(run);

        EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
        const proctor::Screen& dialog = run.screensAtKeys.at(0);
        EXPECT_EQ(textAt(dialog, 15, 29, 11), " QUIT TEST ");
        EXPECT_TRUE(testing::colourAt(dialog, 15, 29, 11, 12));
        EXPECT_EQ(textAt(dialog, 16, 3, 20), "Do you wish to exit?");
        EXPECT_EQ(textAt(dialog, 17, 3, 47), "Press Y to <ESC>, or any other key to continue.");
        EXPECT_TRUE(testing::colourAt(dialog, 17, 3, 47, 15));
        EXPECT_EQ(run.screen().cells(), before.cells());
        EXPECT_TRUE(run.state.tickEnabled);
        EXPECT_EQ(run.sounds(),
                  sound ? std::vector<std::string>{"beep"} : std::vector<std::string>{});
    }
}

TEST(QuitDialog, DeclineAtTheWarningLeavesTheSectionAsItWas) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        SectionEnd run("Y x");
        run.state.soundFlag = sound;
        testing::fillItemScreen(run.console());
        const proctor::Screen before = run.screen();
        run.recordScreensAtKeys();
        onItem(run, 5, 1);

        EXPECT_EQ(runQuitDialog(run).kind, Outcome::Kind::Returned);

        const proctor::Screen& warning = run.screensAtKeys.at(1);
        EXPECT_EQ(textAt(warning, 15, 29, 11), "  WARNING  ");
        EXPECT_TRUE(testing::colourAt(warning, 15, 30, 10, 21));
        EXPECT_EQ(textAt(warning, 16, 3, 20), "Do you wish to exit?");
        EXPECT_EQ(textAt(warning, 17, 3, 61),
                  "Section # 3 is incomplete. If you exit here and then complete");
        EXPECT_TRUE(testing::colourAt(warning, 17, 3, 61, 15));
        EXPECT_EQ(textAt(warning, 18, 3, 53),
                  "the test later, you will have to retake this section.");
        EXPECT_EQ(textAt(warning, 20, 3, 44), "Press Y to confirm, any other key to return.");
        EXPECT_EQ(run.screen().cells(), before.cells());
        EXPECT_TRUE(run.state.tickEnabled);
        EXPECT_EQ(run.state.abandonedFlag, 0);
        EXPECT_EQ(run.state.missedFlag, missedFrom(1, 0));
        EXPECT_EQ(run.sounds(), sound ? (std::vector<std::string>{"beep", "tone 145 5"})
                                      : std::vector<std::string>{});
    }
}

TEST(QuitDialog, AbandoningRecordsTheItemsLeftAsMissed) {
    // Waiting for its first answer the current item is left with the
    // rest; once answered it keeps its result.
    const struct {
        int state;
        int firstLeft;
    } cases[] = {{1, 5}, {2, 6}, {3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        SectionEnd run("y y <Enter>");
        onItem(run, 5, c.state);
        run.state.attempted = 4;
        run.state.correctFirstTry = 4;

        const Outcome outcome = runQuitDialog(run);

        EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
        EXPECT_EQ(outcome.program, "EXAMRUN");
        EXPECT_EQ(run.state.abandonedFlag, 1);
        EXPECT_EQ(run.state.missedFlag, missedFrom(c.firstLeft, 20));
        std::array<int, 4> perCategory{};
        for (int i = c.firstLeft; i <= 20; ++i) perCategory[static_cast<size_t>((i - 1) % 3 + 1)]++;
        for (int cat = 1; cat <= 3; ++cat)
            EXPECT_EQ(run.state.categoryMissed[cat], perCategory[cat]);
        EXPECT_EQ(run.state.attempted, 4);
        EXPECT_EQ(run.readData("SECT.NUM"), proctor::testing::dosText({" 3 ", " 0 "}));
    }
}

TEST(QuitDialog, LeavingOnTheLastItemGoesStraightToTheSummary) {
    SectionEnd run("y <Esc>");
    run.recordScreensAtKeys();
    onItem(run, 20, 3);
    run.state.missedFlag[20] = 0;

    const Outcome outcome = runQuitDialog(run);

    EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(outcome.program, "CHOOSER");
    EXPECT_EQ(textAt(run.screensAtKeys.at(1), 2, proctor::centredColumn(19), 19),
              "SECTION # 3 SUMMARY");
    EXPECT_EQ(run.state.abandonedFlag, 0);
    EXPECT_EQ(run.state.missedFlag, missedFrom(1, 0));  // a reviewed item keeps its result
    EXPECT_EQ(run.readData("SECT.NUM"), proctor::testing::dosText({" 4 ", " 0 "}));
}

TEST(QuitDialog, UnansweredLastItemCountsAsMissedNotAttempted) {
    SectionEnd run("y <Enter>");
    onItem(run, 20, 1);
    run.state.attempted = 19;
    run.state.correctFirstTry = 19;

    EXPECT_EQ(runQuitDialog(run).kind, Outcome::Kind::HandOff);

    EXPECT_EQ(run.state.missedFlag, missedFrom(20, 20));
    EXPECT_EQ(run.state.categoryMissed[2], 1);  // item 20 is in category 2
    EXPECT_EQ(run.state.categoryMissed[1] + run.state.categoryMissed[3], 0);
    EXPECT_EQ(run.state.attempted, 19);
    EXPECT_EQ(run.state.abandonedFlag, 0);
    // The results file lists it with the missed items.
    EXPECT_EQ(run.readData("SECTRES.3"),
              proctor::testing::dosText({" 7 , 7 ", " 6 , 7 ", " 6 , 6 ", "$", " 20 "}));
}

TEST(QuitDialog, BadCategoryOfAnItemLeftIsReportedAndCountsNothing) {
    SectionEnd run("y y <Esc>");
    run.recordScreensAtKeys();
    onItem(run, 5, 1);
    run.state.bank.items[17].category = 50;

    const Outcome outcome = runQuitDialog(run);

    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(textAt(run.screensAtKeys.at(2), 18, 3, 24), "Error # 9 at line # 340 ");
    EXPECT_EQ(run.state.missedFlag, missedFrom(1, 0));
}

}  // namespace
}  // namespace examrun
