// SPDX-License-Identifier: MIT
#include "engine/key_loop.h"

#include <gtest/gtest.h>

#include "engine/engine_test_fixture.h"
#include "engine/present_item.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::textAt;
using testing::EngineState;

// Feeds key scripts to keyLoop with one item on screen and checks the marker, the tones, the
// tallies and the clock. OnItem lays out the item and puts it in the state under test; keyLoop
// then runs until a key ends it. Where a test needs to know what held during the wait, a key hook
// notes it before each key is handled. An unrecognised key only marks a tone as pending, and the
// tone sounds on the next pass, so scripts need a further key for it to be heard.
const std::string kTone = "tone 145 5";

// The first item on screen with the marker on A, as the item loop leaves
// it before its key loop.
struct OnItem : EngineState {
    OnItem(std::string_view script, testing::Item item, ItemState itemState = ItemState::Answering)
        : EngineState(script, testing::itemSection({item})) {
        // Must come before drawMarker, which looks up the row of the selected choice on the
        // laid-out item.
        presentItem(state);
        state.item.selectedChoice = 1;
        drawMarker(state);
        state.item.state = itemState;
    }
    // Searches rows 1 to 24 for the two-cell arrow and returns 0 if there is none. A second arrow
    // fails the test, which catches a move that did not erase the old one.
    int markerRow() const {
        int found = 0;
        for (int row = 1; row <= 24; ++row) {
            if (textAt(screen(), row, 4, 2) == "-\x10") {
                EXPECT_EQ(found, 0) << "two markers";
                found = row;
            }
        }
        return found;
    }
};

TEST(KeyLoop, KeysSelectAndMoveTheMarker) {
    struct Case {
        const char* keys;
        int selected;
        int tones;
    };
    // The marker starts on choice 1 of 4. Right, Space and minus take it to 2, 3 and 4; u, Left,
    // Backspace and plus go 4, 3, 2 and back to 1.
    const Case cases[] = {
        {"D <Enter>", 4, 0},
        {"d <Enter>", 4, 0},
        {"4 <Enter>", 4, 0},
        {"C b <Enter>", 2, 0},
        {"A <Enter>", 1, 0},  // selecting the selected choice redraws it
        {"<Down> <Down> <Enter>", 3, 0},
        {"<Right> <Space> - <Enter>", 4, 0},
        {"D <Down> <Enter>", 1, 0},  // wraps from the last to A
        {"<Up> <Enter>", 4, 0},      // wraps from A to the last
        {"u <Left> <Backspace> + <Enter>", 1, 0},
        {"E <Enter>", 1, 1},    // no E on four choices
        {"e 5 <Enter>", 1, 2},  // each pending tone sounds on the next pass
        {"N <Enter>", 1, 1},    // N only goes on while reviewing
        {"<F1> <Enter>", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        OnItem s(c.keys, testing::fourChoiceItem());
        EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Enter);
        EXPECT_EQ(s.state.item.selectedChoice, c.selected);
        // choiceRows is indexed by the choice number, from 1.
        EXPECT_EQ(s.markerRow(), s.state.item.choiceRows[static_cast<size_t>(c.selected)]);
        EXPECT_TRUE(colourAt(s.screen(), s.markerRow(), 4, 2, 15));
        EXPECT_EQ(s.sounds().size(), static_cast<size_t>(c.tones));
        for (const std::string& sound : s.sounds()) EXPECT_EQ(sound, kTone);
    }
}

TEST(KeyLoop, ChoiceBeyondTheItemsChoicesIsAnUnrecognisedKey) {
    // Three choices: D and 4 must not take the marker to a row of no choice,
    // on the first item (row 0) nor after an item with more choices.
    for (int earlierRow : {0, 12}) {
        for (const char* key : {"D", "d", "4", "E", "5"}) {
            SCOPED_TRACE(std::string(key) + " after row " + std::to_string(earlierRow));
            OnItem s(std::string(key) + " <Enter>", testing::threeChoiceItem());
            // Entries 4 and 5 belong to no choice of this item. Their value must not matter,
            // because keyLoop compares the key with the choice count before it looks up a row.
            s.state.item.choiceRows[4] = earlierRow;
            s.state.item.choiceRows[5] = earlierRow;
            EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Enter);
            EXPECT_EQ(s.state.item.selectedChoice, 1);
            EXPECT_EQ(s.markerRow(), 7);
            EXPECT_EQ(s.sounds(), std::vector<std::string>{kTone});
        }
    }
}

TEST(KeyLoop, FiveChoicesTakeE) {
    OnItem s("e <Enter>", testing::fiveChoiceItem());
    EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Enter);
    EXPECT_EQ(s.state.item.selectedChoice, 5);
    // The old marker's row is checked from column 3, one before the arrow, since selectChoice
    // wipes three cells from there.
    EXPECT_EQ(textAt(s.screen(), s.state.item.choiceRows[1], 3, 3), "   ");
    EXPECT_TRUE(s.sounds().empty());
}

TEST(KeyLoop, NGoesOnOnlyWhileReviewing) {
    OnItem reviewing("n", testing::fourChoiceItem(), ItemState::Reviewing);
    EXPECT_EQ(keyLoop(reviewing.state), KeyLoopEnd::Next);
    // On a second attempt N falls through to the unrecognised keys: the loop goes on with a tone
    // and Enter ends it.
    OnItem second("N <Enter>", testing::fourChoiceItem(), ItemState::NotCounting);
    EXPECT_EQ(keyLoop(second.state), KeyLoopEnd::Enter);
    EXPECT_EQ(second.sounds(), std::vector<std::string>{kTone});
}

TEST(KeyLoop, SoundKeyTogglesAndAPendingToneWaitsForSoundOn) {
    OnItem s("S x s <Enter>", testing::fourChoiceItem());
    std::vector<std::string> states;
    std::vector<size_t> tonesAtKey;
    s.test.backend->setKeyHook([&](const proctor::ScriptToken&) {
        states.push_back(textAt(s.screen(), 20, 74, 4));
        tonesAtKey.push_back(s.sounds().size());
    });
    // Gives the first snapshot a sound state to read, as the loop itself writes one only when S is
    // pressed.
    s.console().writeAt(20, 74, "On");
    EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Enter);
    // Before S, x, s, Enter.
    EXPECT_EQ(states, (std::vector<std::string>{"On  ", "Off ", "Off ", "On  "}));
    // S turns the sound off, so the tone that x leaves pending stays silent. After s turns it on,
    // the next pass plays the tone before it waits for Enter.
    EXPECT_EQ(tonesAtKey, (std::vector<size_t>{0, 0, 0, 1}));
    EXPECT_TRUE(colourAt(s.screen(), 19, 73, 5, 15));
    EXPECT_EQ(textAt(s.screen(), 19, 73, 5), "SOUND");
    EXPECT_TRUE(s.state.soundOn);
}

TEST(KeyLoop, SoundTwiceShowsOffThenOn) {
    OnItem s("S S <Enter>", testing::fourChoiceItem());
    std::vector<std::string> states;
    s.test.backend->setKeyHook(
        [&](const proctor::ScriptToken&) { states.push_back(textAt(s.screen(), 20, 74, 4)); });
    keyLoop(s.state);
    // Four cells are compared, so an "On" that left the last letter of "Off" standing would fail.
    EXPECT_EQ(states.at(1), "Off ");
    EXPECT_EQ(states.at(2), "On  ");
}

TEST(KeyLoop, OmitWhileAnsweringCountsTheItemMissed) {
    OnItem s("O", testing::fourChoiceItem());
    EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Omit);
    // The flag is kept by item number, here 1, and the count by the item's category, here 2. An
    // omitted item is not an attempted one.
    EXPECT_TRUE(s.state.tallies.missed[1]);
    EXPECT_EQ(s.state.tallies.categoryMissed[2], 1);
    EXPECT_EQ(s.state.tallies.attempted, 0);
    EXPECT_FALSE(s.state.clock.running);
}

TEST(KeyLoop, OmitAfterTheFirstAnswerKeepsItsResult) {
    for (ItemState itemState : {ItemState::NotCounting, ItemState::Reviewing}) {
        // Both earlier results are tried, so Omit may neither add a miss to a right answer nor
        // count a wrong one twice.
        for (bool missed : {false, true}) {
            SCOPED_TRACE("state " + std::to_string(static_cast<int>(itemState)) + " missed " +
                         std::to_string(missed));
            OnItem s("o", testing::fourChoiceItem(), itemState);
            s.state.tallies.missed[1] = missed;
            s.state.tallies.categoryMissed[2] = missed ? 1 : 0;
            EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Omit);
            EXPECT_EQ(s.state.tallies.missed[1], missed);
            EXPECT_EQ(s.state.tallies.categoryMissed[2], missed ? 1 : 0);
        }
    }
}

TEST(KeyLoop, DeclinedQuitDialogIsAnUnrecognisedKey) {
    OnItem s("<Esc> n <Enter>", testing::fourChoiceItem());
    const proctor::Screen before = s.screen();
    EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Enter);
    // The beep comes with the dialog. After n declines it, the Esc goes on as an unrecognised key
    // and adds the usual tone.
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"beep", kTone}));
    EXPECT_EQ(s.screen().rowText(16), before.rowText(16));
}

TEST(KeyLoop, ConfirmedQuitEndsTheLoop) {
    // The only item: one Y leaves, with the unanswered item counted missed.
    OnItem s("<Esc> y", testing::fourChoiceItem());
    EXPECT_EQ(keyLoop(s.state), KeyLoopEnd::Quit);
    EXPECT_TRUE(s.state.tallies.missed[1]);
    // No item follows this one, so leaving here does not count as abandoning the section.
    EXPECT_FALSE(s.state.abandoned);
}

TEST(KeyLoop, ClockRunsOnlyWhileAnswering) {
    struct Case {
        ItemState itemState;
        bool running;
    };
    for (const Case& c : {Case{ItemState::Answering, true}, Case{ItemState::NotCounting, false},
                          Case{ItemState::Reviewing, false}}) {
        SCOPED_TRACE(static_cast<int>(c.itemState));
        OnItem s("x <Enter>", testing::fourChoiceItem(), c.itemState);
        // Starts as the opposite of what is expected, so the test fails if the hook never runs.
        bool runningAtKey = !c.running;
        s.test.backend->setKeyHook(
            [&](const proctor::ScriptToken&) { runningAtKey = s.state.clock.running; });
        keyLoop(s.state);
        EXPECT_EQ(runningAtKey, c.running);
        // Enter does not stop the clock: while answering it still runs when keyLoop returns,
        // unlike after Omit.
        EXPECT_EQ(s.state.clock.running, c.running);
    }
}

}  // namespace
}  // namespace examrun
