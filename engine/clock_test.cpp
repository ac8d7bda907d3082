// SPDX-License-Identifier: MIT
#include "engine/clock.h"

#include <gtest/gtest.h>

#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using proctor::testing::colourAt;
using proctor::testing::textAt;
using testing::dosText;
using testing::EngineRun;
using testing::EngineState;

// The colon keeps its cell whatever the minutes: three cells for the minutes, the colon, then two
// digits, as in " 0 :01" and " 13:00".
std::string clockCells(const proctor::Screen& screen) {
    return textAt(screen, 17, 72, 6);
}

// The clock needs no item, so an empty section will do. Ten ticks reach the first second that has
// two digits of its own.
TEST(ClockTick, CountsEverySecondAndShowsIt) {
    EngineState s("", testing::itemSection({}));
    std::vector<std::string> shown;
    for (int i = 0; i < 10; ++i) {
        clockTick(s.state);
        shown.push_back(clockCells(s.screen()));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{" 0 :01", " 0 :02", " 0 :03", " 0 :04", " 0 :05",
                                               " 0 :06", " 0 :07", " 0 :08", " 0 :09", " 0 :10"}));
    EXPECT_EQ(textAt(s.screen(), 15, 73, 4), " On ");
    EXPECT_TRUE(colourAt(s.screen(), 17, 72, 6, 7));
}

TEST(ClockTick, MinutesAndTheTwentyFiveMinuteMark) {
    struct Case {
        int minutes, seconds;
        const char* shown;
        int minutesAfter, secondsAfter;
    };
    // In the last case the screen and the fields differ on purpose: 25:00 is drawn first and the
    // fields are set to zero afterwards, so the wrap shows only with the next tick.
    for (const Case& c : {Case{0, 59, " 1 :00", 1, 0}, Case{3, 6, " 3 :07", 3, 7},
                          Case{12, 59, " 13:00", 13, 0}, Case{24, 59, " 25:00", 0, 0}}) {
        SCOPED_TRACE(c.shown);
        EngineState s("", testing::itemSection({}));
        s.state.clock.minutes = c.minutes;
        s.state.clock.seconds = c.seconds;
        clockTick(s.state);
        EXPECT_EQ(clockCells(s.screen()), c.shown);
        EXPECT_EQ(s.state.clock.minutes, c.minutesAfter);
        EXPECT_EQ(s.state.clock.seconds, c.secondsAfter);
    }
}

// Three ticks from 24:58 pass the mark. The display falls back to 0:01, while countedSeconds goes
// from 1498 to 1501 and so still holds the whole time for the average.
TEST(ClockTick, BlinksFromTwentyFiveMinutesAndKeepsEverySecondForTheAverage) {
    EngineState s("", testing::itemSection({}));
    s.console().setColour(15);
    // The label is written by hand in colour 15, so that its change to 31 at the mark, and not one
    // tick earlier, can be seen.
    s.console().writeAt(14, 73, "CLOCK");
    s.state.clock.minutes = 24;
    s.state.clock.seconds = 58;
    s.state.clock.countedSeconds = 24 * 60 + 58;
    clockTick(s.state);
    EXPECT_TRUE(colourAt(s.screen(), 14, 73, 5, 15));
    clockTick(s.state);
    EXPECT_EQ(clockCells(s.screen()), " 25:00");
    EXPECT_EQ(textAt(s.screen(), 14, 73, 5), "CLOCK");
    EXPECT_TRUE(colourAt(s.screen(), 14, 73, 5, 31));
    // The blinking colour must not stay set, or whatever is written next would blink too.
    EXPECT_EQ(s.screen().colour(), 7);
    clockTick(s.state);
    EXPECT_EQ(clockCells(s.screen()), " 0 :01");
    // Later ticks do not draw the label again, so it keeps the colour it got at the mark.
    EXPECT_TRUE(colourAt(s.screen(), 14, 73, 5, 31));
    EXPECT_EQ(s.state.clock.countedSeconds, 25 * 60 + 1);
}

TEST(ClockTick, CountsNothingOutsideTheFirstAttempt) {
    for (ItemState itemState : {ItemState::NotCounting, ItemState::Reviewing}) {
        EngineState s("", testing::itemSection({}));
        s.state.item.state = itemState;
        const proctor::Screen before = s.screen();
        clockTick(s.state);
        EXPECT_EQ(s.state.clock.seconds, 0);
        EXPECT_EQ(s.state.clock.countedSeconds, 0);
        // Only the cells are compared, because clockTick sets the current colour to 7 before it
        // looks at the item state.
        EXPECT_EQ(s.screen().cells(), before.cells());
    }
}

TEST(Clock, TenSecondsOnTheFirstItemShowTen) {
    EngineRun run;
    run.run("1 <Enter> <wait 10> x");
    // A wait is not a key, so x is key 3 and its screen shows the ten seconds before it.
    EXPECT_EQ(clockCells(run.beforeKey(3)), " 0 :10");
    EXPECT_EQ(textAt(run.beforeKey(3), 15, 73, 4), " On ");
}

TEST(Clock, StandsStillInWindowsAndLaterAttempts) {
    EngineRun run;
    testing::Item item = testing::fourChoiceItem();
    item.infoCode = 7;
    run.writeSection(1, {item});
    proctor::testing::writeFile("FP.7", dosText({"Some passage."}));
    // Keys: 2 <Enter> I k B <Enter> k x <Enter> m y, the waits between them.
    run.run(
        "2 <Enter> <wait 3> I <wait 5> k <wait 2> B <Enter> <wait 4> k <wait 4> x "
        "<Enter> <wait 4> m <wait 3> y");
    // Three seconds count before I, the five in the info window do not, and two more count before
    // B: 0:05. The waits after the first answer, in explanations and between attempts alike, leave
    // it there.
    EXPECT_EQ(clockCells(run.beforeKey(3)), " 0 :03");
    EXPECT_EQ(textAt(run.beforeKey(4), 4, 3, 13), "Some passage.");  // the info window
    EXPECT_EQ(clockCells(run.beforeKey(5)), " 0 :05");
    EXPECT_EQ(clockCells(run.beforeKey(7)), " 0 :05");
    EXPECT_EQ(textAt(run.beforeKey(8), 15, 74, 3), "Off");
    EXPECT_EQ(clockCells(run.beforeKey(8)), " 0 :05");
    EXPECT_EQ(clockCells(run.beforeKey(10)), " 0 :05");
    EXPECT_EQ(clockCells(run.beforeKey(11)), " 0 :05");
    EXPECT_EQ(textAt(run.beforeKey(11), 23, 2, 16), "       Arrows + ");
    EXPECT_EQ(textAt(run.beforeKey(11), 23, 21, 9), "to browse");
}

TEST(Clock, AverageCountsTheTimeBeyondTwentyFiveMinutes) {
    EngineRun run;
    run.writeSection(1, {testing::threeChoiceItem()});
    // 26:40 on the one item: the display has wrapped, the average has not.
    run.run("1 <Enter> <wait 1600> B <Enter> z");
    EXPECT_EQ(clockCells(run.beforeKey(3)), " 1 :40");
    EXPECT_TRUE(colourAt(run.beforeKey(3), 14, 73, 5, 31));
    EXPECT_EQ(proctor::testing::readFile("SECTIDX.1"),
              dosText({"Numbers", " 1", " 1", " 1", " 100", " 26 ", " 40 ", "Test"}));
}

// The flag starts on, so the first call turns it off. Four cells are checked because "On" is
// shorter than "Off" and must wipe its last letter.
TEST(ToggleSound, SwitchesTheFlagAndItsText) {
    EngineState s("", testing::itemSection({}));
    toggleSound(s.state);
    EXPECT_FALSE(s.state.soundOn);
    EXPECT_EQ(textAt(s.screen(), 20, 74, 4), "Off ");
    toggleSound(s.state);
    EXPECT_TRUE(s.state.soundOn);
    EXPECT_EQ(textAt(s.screen(), 20, 74, 4), "On  ");
    EXPECT_EQ(textAt(s.screen(), 19, 73, 5), "SOUND");
    EXPECT_TRUE(colourAt(s.screen(), 19, 73, 5, 15));
    EXPECT_TRUE(colourAt(s.screen(), 20, 74, 3, 7));
}

}  // namespace
}  // namespace examrun
