#include "engine/key_loop.h"

#include <gtest/gtest.h>

#include "engine/engine_run_fixture.h"
#include "engine/present_item.h"

namespace examrun {
namespace {

using runtest::colourAt;
using runtest::ItemState;
using runtest::textAt;

const std::string kTone = "tone 145 5";

// The first item on screen with the marker on A, as the item loop leaves
// it before its key loop.
struct OnItem : ItemState {
    OnItem(std::string_view script, runtest::Item item, int itemState = 1)
        : ItemState(script, {item}) {
        PresentItem(state);
        state.selectedChoice = 1;
        DrawMarker(state);
        state.itemState = itemState;
    }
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
        OnItem s(c.keys, runtest::fourChoiceItem());
        EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Enter);
        EXPECT_EQ(s.state.selectedChoice, c.selected);
        EXPECT_EQ(s.markerRow(), s.state.choiceRows[static_cast<size_t>(c.selected)]);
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
            OnItem s(std::string(key) + " <Enter>", runtest::threeChoiceItem());
            s.state.choiceRows[4] = earlierRow;
            s.state.choiceRows[5] = earlierRow;
            EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Enter);
            EXPECT_EQ(s.state.selectedChoice, 1);
            EXPECT_EQ(s.markerRow(), 7);
            EXPECT_EQ(s.sounds(), std::vector<std::string>{kTone});
        }
    }
}

TEST(KeyLoop, FiveChoicesTakeE) {
    OnItem s("e <Enter>", runtest::fiveChoiceItem());
    EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Enter);
    EXPECT_EQ(s.state.selectedChoice, 5);
    EXPECT_EQ(textAt(s.screen(), s.state.choiceRows[1], 3, 3), "   ");
    EXPECT_TRUE(s.sounds().empty());
}

TEST(KeyLoop, NGoesOnOnlyWhileReviewing) {
    OnItem reviewing("n", runtest::fourChoiceItem(), 3);
    EXPECT_EQ(KeyLoop(reviewing.state), KeyLoopEnd::Next);
    OnItem second("N <Enter>", runtest::fourChoiceItem(), 2);
    EXPECT_EQ(KeyLoop(second.state), KeyLoopEnd::Enter);
    EXPECT_EQ(second.sounds(), std::vector<std::string>{kTone});
}

TEST(KeyLoop, SoundKeyTogglesAndAPendingToneWaitsForSoundOn) {
    OnItem s("S x s <Enter>", runtest::fourChoiceItem());
    std::vector<std::string> states;
    std::vector<size_t> tonesAtKey;
    s.test.backend->setKeyHook([&](const proctor::ScriptToken&) {
        states.push_back(textAt(s.screen(), 20, 74, 4));
        tonesAtKey.push_back(s.sounds().size());
    });
    s.console().writeAt(20, 74, "On");
    EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Enter);
    // Before S, x, s, Enter.
    EXPECT_EQ(states, (std::vector<std::string>{"On  ", "Off ", "Off ", "On  "}));
    EXPECT_EQ(tonesAtKey, (std::vector<size_t>{0, 0, 0, 1}));
    EXPECT_TRUE(colourAt(s.screen(), 19, 73, 5, 15));
    EXPECT_EQ(textAt(s.screen(), 19, 73, 5), "SOUND");
    EXPECT_EQ(s.state.soundFlag, 1);
}

TEST(KeyLoop, SoundTwiceShowsOffThenOn) {
    OnItem s("S S <Enter>", runtest::fourChoiceItem());
    std::vector<std::string> states;
    s.test.backend->setKeyHook(
        [&](const proctor::ScriptToken&) { states.push_back(textAt(s.screen(), 20, 74, 4)); });
    KeyLoop(s.state);
    EXPECT_EQ(states.at(1), "Off ");
    EXPECT_EQ(states.at(2), "On  ");
}

TEST(KeyLoop, OmitWhileAnsweringCountsTheItemMissed) {
    OnItem s("O", runtest::fourChoiceItem());
    EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Omit);
    EXPECT_EQ(s.state.missedFlag[1], 1);
    EXPECT_EQ(s.state.categoryMissed[2], 1);
    EXPECT_EQ(s.state.attempted, 0);
    EXPECT_FALSE(s.state.tickEnabled);
}

TEST(KeyLoop, OmitAfterTheFirstAnswerKeepsItsResult) {
    for (int itemState : {2, 3}) {
        for (int missed : {0, 1}) {
            SCOPED_TRACE("state " + std::to_string(itemState) + " missed " +
                         std::to_string(missed));
            OnItem s("o", runtest::fourChoiceItem(), itemState);
            s.state.missedFlag[1] = missed;
            s.state.categoryMissed[2] = missed;
            EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Omit);
            EXPECT_EQ(s.state.missedFlag[1], missed);
            EXPECT_EQ(s.state.categoryMissed[2], missed);
        }
    }
}

TEST(KeyLoop, DeclinedQuitDialogIsAnUnrecognisedKey) {
    OnItem s("<Esc> n <Enter>", runtest::fourChoiceItem());
    const proctor::Screen before = s.screen();
    EXPECT_EQ(KeyLoop(s.state), KeyLoopEnd::Enter);
    EXPECT_EQ(s.sounds(), (std::vector<std::string>{"beep", kTone}));
    EXPECT_EQ(s.screen().rowText(16), before.rowText(16));
}

TEST(KeyLoop, ClockRunsOnlyWhileAnswering) {
    struct Case {
        int itemState;
        bool running;
    };
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        SCOPED_TRACE(c.itemState);
        OnItem s("x <Enter>", runtest::fourChoiceItem(), c.itemState);
        bool runningAtKey = !c.running;
        s.test.backend->setKeyHook(
            [&](const proctor::ScriptToken&) { runningAtKey = s.state.tickEnabled; });
        KeyLoop(s.state);
        EXPECT_EQ(runningAtKey, c.running);
        EXPECT_EQ(s.state.tickEnabled, c.running);
    }
}

}  // namespace
}  // namespace examrun
