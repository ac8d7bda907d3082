// SPDX-License-Identifier: MIT
#include "engine/quit_dialog.h"

#include <gtest/gtest.h>

#include "common/screen_layout.h"
#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::Outcome;
using proctor::testing::textAt;
using testing::EngineState;

// Items from..to of the section marked missed, the rest not.
std::array<bool, proctor::limits::kItems + 1> missedFrom(int from, int to) {
    // The braces start every flag at false, and index i stands for item i, so slot 0 stays unused.
    // A range whose end lies below its start runs the loop zero times: missedFrom(1, 0) means that
    // no item is missed.
    std::array<bool, proctor::limits::kItems + 1> flags{};
    for (int i = from; i <= to; ++i) flags[static_cast<size_t>(i)] = true;
    return flags;
}

// Puts the run on an item without playing the ones before it. The tallies are left alone, so a
// test that needs earlier attempts sets them itself.
void onItem(EngineState& run, int item, ItemState state) {
    run.state.item.number = item;
    run.state.item.presented = item;
    run.state.item.state = state;
}

// Plays the caller's part: true goes on to finishSection, false just returns. A declined dialog
// therefore ends as Returned, while leaving the section ends as a hand-off or as the end of the
// package.
Outcome runQuitDialog(EngineState& run) {
    return proctor::testing::runToEnd(run.console(), [&](proctor::Console&) {
        if (quitDialog(run.state)) testing::finishSection(run.state);
    });
}

TEST(QuitDialog, DeclineClosesTheDialogAndTheClockGoesOn) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        EngineState run("n", testing::endingSection());
        run.state.soundOn = sound;
        testing::fillItemScreen(run.console());
        // A copy taken before the dialog opens, over a filled screen, so that cells the window
        // fails to put back show up in the comparison at the end.
        const proctor::Screen before = run.screen();
        // The dialog is gone once the run returns, so its text and colours can only be checked on
        // the screen recorded as its key was read. These records count from 0.
        run.recordScreensAtKeys();
        onItem(run, 5, ItemState::Answering);

        const Outcome outcome = runQuitDialog(run);

        EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
        const proctor::Screen& dialog = run.screensAtKeys.at(0);
        EXPECT_EQ(textAt(dialog, 15, 29, 11), " QUIT TEST ");
        EXPECT_TRUE(colourAt(dialog, 15, 29, 11, 12));
        EXPECT_EQ(textAt(dialog, 16, 3, 20), "Do you wish to exit?");
        EXPECT_EQ(textAt(dialog, 17, 3, 47), "Press Y to <ESC>, or any other key to continue.");
        EXPECT_TRUE(colourAt(dialog, 17, 3, 47, 15));
        EXPECT_EQ(run.screen().cells(), before.cells());
        EXPECT_TRUE(run.state.clock.running);
        EXPECT_EQ(run.sounds(),
                  sound ? std::vector<std::string>{"beep"} : std::vector<std::string>{});
    }
}

TEST(QuitDialog, DeclineAtTheWarningLeavesTheSectionAsItWas) {
    for (int sound : {1, 0}) {
        SCOPED_TRACE(sound);
        // The capital Y must pass the first dialog as the small one does. Item 5 is not the last,
        // so the warning follows, and x declines it.
        EngineState run("Y x", testing::endingSection());
        run.state.soundOn = sound;
        testing::fillItemScreen(run.console());
        const proctor::Screen before = run.screen();
        run.recordScreensAtKeys();
        onItem(run, 5, ItemState::Answering);

        EXPECT_EQ(runQuitDialog(run).kind, Outcome::Kind::Returned);

        // Record 0 is the quit dialog, record 1 the warning that took the second key.
        const proctor::Screen& warning = run.screensAtKeys.at(1);
        EXPECT_EQ(textAt(warning, 15, 29, 11), "  WARNING  ");
        EXPECT_TRUE(colourAt(warning, 15, 30, 10, 21));
        EXPECT_EQ(textAt(warning, 16, 3, 20), "Do you wish to exit?");
        EXPECT_EQ(textAt(warning, 17, 3, 61),
                  "Section # 3 is incomplete. If you exit here and then complete");
        EXPECT_TRUE(colourAt(warning, 17, 3, 61, 15));
        EXPECT_EQ(textAt(warning, 18, 3, 53),
                  "the test later, you will have to retake this section.");
        EXPECT_EQ(textAt(warning, 20, 3, 44), "Press Y to confirm, any other key to return.");
        EXPECT_EQ(run.screen().cells(), before.cells());
        EXPECT_TRUE(run.state.clock.running);
        EXPECT_FALSE(run.state.abandoned);
        EXPECT_EQ(run.state.tallies.missed, missedFrom(1, 0));
        // The beep belongs to the quit dialog and the tone to the warning, so their order shows
        // that each window sounded once. With the sound off neither may be heard.
        EXPECT_EQ(run.sounds(), sound ? (std::vector<std::string>{"beep", "tone 145 5"})
                                      : std::vector<std::string>{});
    }
}

TEST(QuitDialog, AbandoningRecordsTheItemsLeftAsMissed) {
    // Waiting for its first answer the current item is left with the
    // rest; once answered it keeps its result.
    const struct {
        ItemState state;
        int firstLeft;
    } cases[] = {{ItemState::Answering, 5}, {ItemState::NotCounting, 6}, {ItemState::Reviewing, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.state));
        // The first y leaves the quit dialog, the second confirms the warning, and Enter answers
        // the summary.
        EngineState run("y y <Enter>", testing::endingSection());
        onItem(run, 5, c.state);
        // Items 1 to 4 were answered, all right at the first try.
        run.state.tallies.attempted = 4;
        run.state.tallies.correctFirstTry = 4;

        const Outcome outcome = runQuitDialog(run);

        EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
        // Any key but Esc at the summary leads to the next section, which the engine itself runs
        // again.
        EXPECT_EQ(outcome.program, "EXAMRUN");
        EXPECT_TRUE(run.state.abandoned);
        EXPECT_EQ(run.state.tallies.missed, missedFrom(c.firstLeft, 20));
        std::array<int, 4> perCategory{};
        // Items take categories 1, 2, 3 in turn: item 5 gives (5 - 1) % 3 + 1 = 2. Leaving from
        // item 5 counts 16 items, 5, 6 and 5 by category; leaving from item 6 counts 15, five in
        // each.
        for (int i = c.firstLeft; i <= 20; ++i) perCategory[static_cast<size_t>((i - 1) % 3 + 1)]++;
        for (int cat = 1; cat <= 3; ++cat)
            EXPECT_EQ(run.state.tallies.categoryMissed[cat], perCategory[cat]);
        // Items left behind are missed but were never attempted, so this figure must not move.
        EXPECT_EQ(run.state.tallies.attempted, 4);
        // An abandoned section is saved as if the one before it had been taken: 3 - 1 + 1 gives 3
        // again, so the student is offered the same section.
        EXPECT_EQ(run.readData("SECT.NUM"), proctor::testing::dosText({" 3 ", " 0 "}));
    }
}

TEST(QuitDialog, LeavingOnTheLastItemGoesStraightToTheSummary) {
    // Only one y is needed: with no item left after number 20 there is no warning, and the second
    // key already answers the summary.
    EngineState run("y <Esc>", testing::endingSection());
    run.recordScreensAtKeys();
    onItem(run, 20, ItemState::Reviewing);
    run.state.tallies.missed[20] = false;

    const Outcome outcome = runQuitDialog(run);

    EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
    // Esc at the summary asks for the menu, where Enter would have gone on to the next section.
    EXPECT_EQ(outcome.program, "CHOOSER");
    EXPECT_EQ(textAt(run.screensAtKeys.at(1), 2, proctor::centredColumn(19), 19),
              "SECTION # 3 SUMMARY");
    EXPECT_FALSE(run.state.abandoned);
    EXPECT_EQ(run.state.tallies.missed, missedFrom(1, 0));  // a reviewed item keeps its result
    // Not abandoned, so the number moves on from 3 to 4.
    EXPECT_EQ(run.readData("SECT.NUM"), proctor::testing::dosText({" 4 ", " 0 "}));
}

TEST(QuitDialog, UnansweredLastItemCountsAsMissedNotAttempted) {
    EngineState run("y <Enter>", testing::endingSection());
    onItem(run, 20, ItemState::Answering);
    // All items but the last, which still waits for its first answer.
    run.state.tallies.attempted = 19;
    run.state.tallies.correctFirstTry = 19;

    EXPECT_EQ(runQuitDialog(run).kind, Outcome::Kind::HandOff);

    EXPECT_EQ(run.state.tallies.missed, missedFrom(20, 20));
    // Twenty items over three categories give 7, 7 and 6, so one miss in category 2 leaves 6 right
    // out of 7 in the results file.
    EXPECT_EQ(run.state.tallies.categoryMissed[2], 1);  // item 20 is in category 2
    EXPECT_EQ(run.state.tallies.categoryMissed[1] + run.state.tallies.categoryMissed[3], 0);
    EXPECT_EQ(run.state.tallies.attempted, 19);
    EXPECT_FALSE(run.state.abandoned);
    // The results file lists it with the missed items.
    EXPECT_EQ(run.readData("SECTRES.3"),
              proctor::testing::dosText({" 7 , 7 ", " 6 , 7 ", " 6 , 6 ", "$", " 20 "}));
}

TEST(QuitDialog, BadCategoryOfAnItemLeftIsReportedAndCountsNothing) {
    EngineState run("y y <Esc>", testing::endingSection());
    run.recordScreensAtKeys();
    onItem(run, 5, ItemState::Answering);
    // The bad entry lies well inside the range left behind, so good items come before it.
    run.state.bank.items[17].category = 50;

    const Outcome outcome = runQuitDialog(run);

    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    // The third key, Esc, is read by the error box after the two dialogs have taken theirs, and it
    // ends the package.
    EXPECT_EQ(textAt(run.screensAtKeys.at(2), 18, 3, 24), "Error # 9 at line # 340 ");
    // Not even the good items ahead of the bad one are marked: the count is all or nothing.
    EXPECT_EQ(run.state.tallies.missed, missedFrom(1, 0));
}

}  // namespace
}  // namespace examrun
