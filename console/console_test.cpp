// SPDX-License-Identifier: MIT
#include "console/console.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "console/failure.h"
#include "console/headless.h"
#include "console/key_script.h"
#include "console/keys.h"
#include "tests/support/test_console.h"

namespace proctor {
namespace {

using testing::makeTestConsole;

TEST(ConsoleTest, PollKeyReturnsScriptKeysThenEmptyDuringWait) {
    auto t = makeTestConsole("a <Down> <wait 1> <Enter>");
    EXPECT_EQ(t->pollKey(), 'a');
    EXPECT_EQ(t->pollKey(), keys::kDown);
    EXPECT_EQ(t->pollKey(), Key{});
    EXPECT_EQ(t->pollKey(), keys::kEnter);
    // The length is given because the text starts with a NUL byte, where a plain C string would
    // end.
    EXPECT_EQ(keys::kDown.chars(), std::string("\0P", 2));
}

// For F2, takeBackendKey returns 'R' and leaves "UN\r" in functionKeyRest_, which later calls hand
// out before the backend is asked for another key.
TEST(ConsoleTest, FunctionKeysYieldTheirStringsOneCharacterPerPoll) {
    auto t = makeTestConsole("<F1> <F2> <F2> <F3> x");
    t->setFunctionKey(1, " ");
    t->setFunctionKey(2, "RUN\r");
    EXPECT_EQ(t->pollKey(), ' ');
    EXPECT_EQ(t->pollKey(), 'R');
    EXPECT_EQ(t->pollKey(), 'U');
    EXPECT_EQ(t->pollKey(), 'N');
    EXPECT_EQ(t->pollKey(), keys::kEnter);
    EXPECT_EQ(t->pollKey(), 'R');  // the second F2
    t->setFunctionKey(2, "");      // a new string does not cut the one under way
    EXPECT_EQ(t->pollKey(), 'U');
    // These two calls take the 'N' and the '\r' still left: waitKey draws on the same
    // functionKeyRest_ as pollKey, so a program may mix the two.
    t->waitKey();
    t->waitKey();
    EXPECT_EQ(t->pollKey(), Key::functionKey(3));  // empty: its own code
    EXPECT_EQ(t->pollKey(), 'x');
}

TEST(ConsoleTest, FunctionKeyNumberOutsideOneToTenIsFailure5) {
    auto t = makeTestConsole("");
    EXPECT_THROW(t->setFunctionKey(0, "x"), Failure);
    EXPECT_THROW(t->setFunctionKey(11, "x"), Failure);
}

TEST(ConsoleTest, TenSecondsOfWaitingDeliverTenTicksInOrder) {
    auto t = makeTestConsole("<wait 10> q");
    std::vector<double> ticks;
    // Noting the clock inside the handler shows that each tick came at its own second; ten calls
    // bunched at the end would all note 10.
    t->installTickHandler([&] { ticks.push_back(t->backend().now()); });
    EXPECT_EQ(t->waitKey(), 'q');
    ASSERT_EQ(ticks.size(), 10u);
    for (size_t i = 0; i < ticks.size(); ++i) EXPECT_DOUBLE_EQ(ticks[i], double(i + 1));
}

TEST(ConsoleTest, LongWaitLosesNoTickAndFractionalWaitsAddUp) {
    auto t = makeTestConsole("<wait 0.5> <wait 0.25> <wait 0.25> <wait 600> <wait 0.4> k");
    int ticks = 0;
    t->installTickHandler([&] { ++ticks; });
    EXPECT_EQ(t->waitKey(), 'k');
    // The waits add up to 601.4 seconds, so the ticks due at 1 to 601 have come and the one at 602
    // has not.
    EXPECT_EQ(ticks, 601);
    EXPECT_NEAR(t->backend().now(), 601.4, 1e-9);
}

TEST(ConsoleTest, PauseAndTonesTakeTheirTimeAndDeliverTicks) {
    auto t = makeTestConsole("");
    int ticks = 0;
    t->installTickHandler([&] { ++ticks; });
    t->pause(11000);
    EXPECT_NEAR(t->backend().now(), 1.1, 1e-9);
    EXPECT_EQ(ticks, 1);
    t->playTone(145, 5);
    t->pause(30000);
    // 1.1 seconds, 5/18.2 (about 0.27) for the tone and 3 more make about 4.37: past the fourth
    // tick, short of the fifth.
    EXPECT_NEAR(t->backend().now(), 4.1 + 5 / 18.2, 1e-9);
    EXPECT_EQ(ticks, 4);
    t->beep();
    EXPECT_EQ(t.backend->soundLog(), (std::vector<std::string>{"tone 145 5", "beep"}));
}

// Records how the console waits: the deadlines it wakes at, the sleeps.
class WaitRecorder : public HeadlessBackend {
  public:
    using HeadlessBackend::HeadlessBackend;
    void waitForInput(double deadline) override { deadlines.push_back(deadline); }
    void sleep(double seconds) override {
        ++sleeps;
        // The base class must still do the sleep: letTimePass loops until now() reaches the end of
        // the pause.
        HeadlessBackend::sleep(seconds);
    }
    std::vector<double> deadlines;
    int sleeps = 0;
};

TEST(ConsoleTest, ShutTickGateStopsTheWakeUpsButNotTheTicks) {
    auto backend = std::make_unique<WaitRecorder>("TEST", parseKeyScript("<wait 3> q", "keys"));
    // Taken before the move: the console owns the recorder from the next line on, and this
    // reference is the test's way back to it.
    WaitRecorder& waits = *backend;
    Console console("TEST", std::move(backend), [](std::string_view) { return std::string(); });
    bool ticking = false;
    int ticks = 0, counted = 0;
    console.installTickHandler([&] {
        ++ticks;
        if (ticking) ++counted;
    });
    // Set after the handler, since installTickHandler clears the gate.
    console.setTickGate([&] { return ticking; });
    console.idle();
    // 25000 counts are 2.5 seconds. With the gate shut nextDeadline is infinite, so the end of the
    // pause is the nearer limit and one sleep covers it; ticks 1 and 2 are delivered afterwards.
    console.pause(25000);
    EXPECT_EQ(waits.deadlines, std::vector<double>{std::numeric_limits<double>::infinity()});
    EXPECT_EQ(waits.sleeps, 1) << "one sleep for the whole pause, not one a second";
    EXPECT_EQ(ticks, 2) << "due ticks are still delivered, for the handler to drop";
    EXPECT_EQ(console.waitKey(), 'q');
    // The script's 3 seconds take the clock from 2.5 to 5.5, past ticks 3, 4 and 5.
    EXPECT_EQ(ticks, 5);

    ticking = true;
    console.idle();
    EXPECT_DOUBLE_EQ(waits.deadlines.back(), 6.0);
    console.pause(10000);
    EXPECT_EQ(counted, 1);

    console.installTickHandler([&] { ++ticks; });
    console.idle();
    // Installed at 6.5, after the pause of one second, so the first tick is due at 7.5.
    EXPECT_DOUBLE_EQ(waits.deadlines.back(), 7.5) << "a new handler lifts the gate";
}

TEST(ConsoleTest, RemovedTickHandlerGetsNoMoreTicks) {
    auto t = makeTestConsole("<wait 3> x");
    int ticks = 0;
    t->installTickHandler([&] {
        if (++ticks == 2) t->removeTickHandler();
    });
    t->waitKey();
    // Three seconds pass, but deliverDueTicks looks at tickHandler_ before each call, so the third
    // tick finds no handler.
    EXPECT_EQ(ticks, 2);
}

TEST(ConsoleTest, MoveCursorKeepsAnOmittedRowOrColumn) {
    auto t = makeTestConsole("");
    t->moveCursor(5, 9);
    t->moveCursor(Console::kKeep, 20);
    EXPECT_EQ(t->screen().cursorRow(), 5);
    EXPECT_EQ(t->screen().cursorColumn(), 20);
    t->moveCursor(7, Console::kKeep);
    EXPECT_EQ(t->screen().cursorRow(), 7);
    EXPECT_EQ(t->screen().cursorColumn(), 20);
}

TEST(ConsoleTest, RunProgramNamesTheProgramOrFailsWith53) {
    auto t = makeTestConsole("", "CHOOSER", {"TOPSHELF"});
    auto outcome = testing::runToEnd(*t, [](Console& c) { c.runProgram("examrun"); });
    EXPECT_EQ(outcome.kind, testing::Outcome::Kind::HandOff);
    EXPECT_EQ(outcome.program, "EXAMRUN");
    outcome = testing::runToEnd(*t, [](Console& c) { c.runProgram("TOPSHELF"); });
    EXPECT_EQ(outcome.kind, testing::Outcome::Kind::Failure);
    EXPECT_EQ(outcome.status, 53);
    // A restart goes through the same finder as runProgram, with the name the console was built
    // with.
    outcome = testing::runToEnd(*t, [](Console& c) { c.restartProgram(); });
    EXPECT_EQ(outcome.program, "CHOOSER");
}

TEST(ConsoleTest, EndProgramCarriesItsStatusAndReport) {
    auto t = makeTestConsole("");
    try {
        t->endProgram(1, "error 71 (disk not ready): drive A:");
        ADD_FAILURE() << "endProgram returned";
    } catch (const ProgramEnd& end) {
        EXPECT_EQ(end.status, 1);
        EXPECT_EQ(end.report, "error 71 (disk not ready): drive A:");
    }
}

TEST(ConsoleTest, ScriptUsedUpEndsWithStatus3) {
    auto t = makeTestConsole("a");
    auto outcome = testing::runToEnd(*t, [](Console& c) {
        // The first wait takes the 'a'; the second finds the script empty, which ends the run
        // instead of blocking it.
        c.waitKey();
        c.waitKey();
    });
    EXPECT_EQ(outcome.kind, testing::Outcome::Kind::OutOfKeys);
    EXPECT_EQ(outcome.status, 3);
}

}  // namespace
}  // namespace proctor
