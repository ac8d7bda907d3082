// SPDX-License-Identifier: MIT
#include "engine/answer_check.h"

#include <gtest/gtest.h>

#include "engine/engine_test_fixture.h"

namespace examrun {
namespace {

using Kind = proctor::testing::Outcome::Kind;
using proctor::testing::colourAt;
using proctor::testing::readFile;
using proctor::testing::textAt;
using testing::dosText;
using testing::EngineRun;

// The sound log's form of playErrorTone: 145 Hz, then 5 ticks.
const std::string kTone = "tone 145 5";
const std::string kSorryB =
    "Sorry, B is not the correct answer.   Press any key to continue...       ";
const std::string kSecondMissC =
    "No. C is incorrect. D is the correct answer. Press a key to continue...";
const std::string kCorrectD =
    " Correct!   D is the right answer. Press any key to go on...             ";
const std::string kSecondAttemptLine =
    "             Arrows + \x11\xD9 to choose, I = Info Window, <ESC> = Quit.       ";
const std::string kReviewLine =
    "       Arrows + \x11\xD9 to browse, I = Info Window, N = Next, <ESC> = Quit.   ";

// Tutor mode on the four-choice item (key D in row 9), then the
// three-choice item (key B).
struct TutorRun : EngineRun {
    // Replaces the fixture's default section 1, so the four-choice item comes first here.
    TutorRun() { writeSection(1, {testing::fourChoiceItem(), testing::threeChoiceItem()}); }
};

// Takes one item through all its states: a first miss, a second miss that reveals the key, and
// browsing, where each choice only shows its explanation. The numbers over the script count the
// keys; beforeKey(5) is the screen as the first k is taken, with the feedback still up.
TEST(Tutor, FirstWrongThenSecondWrongThenReviewing) {
    TutorRun run;
    //       1 2       3 4       5 6 7       8 9 10      11
    run.run("2 <Enter> B <Enter> k C <Enter> m D <Enter> q");

    const proctor::Screen& firstMiss = run.beforeKey(5);
    EXPECT_EQ(textAt(firstMiss, 23, 3, static_cast<int>(kSorryB.size())), kSorryB);
    EXPECT_TRUE(colourAt(firstMiss, 23, 3, static_cast<int>(kSorryB.size()), 15));
    // The right letter is not given away on a first miss.
    EXPECT_TRUE(colourAt(firstMiss, 9, 6, 1, 7));
    // The explanation of B in the message window, line 1 on row 15.
    EXPECT_EQ(textAt(firstMiss, 15, 3, 19), "Green is the grass.");
    EXPECT_EQ(textAt(firstMiss, 16, 3, 8), "Look up.");
    EXPECT_TRUE(colourAt(firstMiss, 15, 3, 19, 15));
    // B has two explanation lines, so row 17 must be blank: the "$" that ends the list is not
    // printed.
    EXPECT_EQ(textAt(firstMiss, 17, 3, 10), std::string(10, ' '));

    const proctor::Screen& second = run.beforeKey(6);
    EXPECT_EQ(textAt(second, 23, 2, 73), kSecondAttemptLine);
    // D stands in row 9, so B is in row 7; the marker has not moved after the miss.
    EXPECT_EQ(textAt(second, 7, 4, 2), "-\x10");  // still on B
    // The clock's state: only the first attempt is timed.
    EXPECT_EQ(textAt(second, 15, 74, 3), "Off");
    EXPECT_EQ(textAt(second, 15, 3, 19), std::string(19, ' '));  // window closed

    const proctor::Screen& secondMiss = run.beforeKey(8);
    EXPECT_EQ(textAt(secondMiss, 23, 3, static_cast<int>(kSecondMissC.size())), kSecondMissC);
    EXPECT_EQ(textAt(secondMiss, 9, 6, 1), "D");
    EXPECT_TRUE(colourAt(secondMiss, 9, 6, 1, 15));
    // The explanation belongs to the chosen C, although the message names D as the right answer.
    EXPECT_EQ(textAt(secondMiss, 15, 3, 19), "Brown is the earth.");

    const proctor::Screen& reviewing = run.beforeKey(9);
    EXPECT_EQ(textAt(reviewing, 23, 2, 73), kReviewLine);
    EXPECT_EQ(textAt(reviewing, 15, 73, 5), " Off ");

    const proctor::Screen& browsing = run.beforeKey(11);
    EXPECT_EQ(textAt(browsing, 23, 2, 74),
              "   Note that the timer is not running while you browse. Press any key...  ");
    // Key 10 submitted D while reviewing. This shows its explanation, but gives no praise and, as
    // the sound log below proves, no beep.
    EXPECT_EQ(textAt(browsing, 15, 3, 10), "Yes, blue.");

    // Two misses sound two tones; the score never moved.
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{kTone, kTone}));
    EXPECT_EQ(textAt(run.screen(), 4, 73, 4), "  0 ");
}

// The second answer gets the same message, beep and bright letter as a right first answer, but
// checkAnswer leaves the tallies alone once the state is no longer Answering, so the score stays
// at 0.
TEST(Tutor, SecondAnswerRightIsPraisedButNotCounted) {
    TutorRun run;
    run.run("2 <Enter> B <Enter> k D <Enter> m");
    const proctor::Screen& right = run.beforeKey(8);
    EXPECT_EQ(textAt(right, 23, 3, static_cast<int>(kCorrectD.size())), kCorrectD);
    EXPECT_TRUE(colourAt(right, 23, 3, static_cast<int>(kCorrectD.size()), 15));
    EXPECT_TRUE(colourAt(right, 9, 6, 1, 15));
    EXPECT_EQ(textAt(right, 15, 3, 10), "Yes, blue.");
    EXPECT_EQ(textAt(right, 4, 73, 4), "  0 ");
    EXPECT_EQ(run.sounds(), (std::vector<std::string>{kTone, "beep"}));
    // After the explanation the letter stays bright; reviewing follows.
    EXPECT_TRUE(colourAt(run.screen(), 9, 6, 1, 15));
    EXPECT_EQ(textAt(run.screen(), 23, 2, 73), kReviewLine);
}

// The counterpart of the test above: the same answer given first moves the score to 1, and the new
// score is already on the screen while the explanation waits for its key.
TEST(Tutor, FirstAnswerRightRaisesTheScoreAndShowsTheLetterBright) {
    TutorRun run;
    run.run("2 <Enter> D <Enter> k");
    const proctor::Screen& right = run.beforeKey(5);
    EXPECT_EQ(textAt(right, 23, 3, static_cast<int>(kCorrectD.size())), kCorrectD);
    EXPECT_EQ(textAt(right, 4, 73, 4), "  1 ");
    EXPECT_TRUE(colourAt(right, 9, 6, 1, 15));
    EXPECT_EQ(run.sounds(), std::vector<std::string>{"beep"});
}

TEST(Tutor, SoundOffSilencesTheFeedback) {
    TutorRun run;
    // S is key 3 here, so the explanation of B is closed by key 6 and not by key 5.
    run.run("2 <Enter> S B <Enter> k D <Enter> m");
    EXPECT_TRUE(run.sounds().empty());
    EXPECT_EQ(textAt(run.beforeKey(6), 23, 3, static_cast<int>(kSorryB.size())), kSorryB);
}

// Item 1 is the four-choice item of category 2 and item 2 the three-choice item of category 1, so
// the results by category do not follow the order of the items.
TEST(Tutor, CountsOnlyFirstAnswersAndOmitWhileReviewingKeepsTheResult) {
    TutorRun run;
    // Item 1: wrong, then right. Item 2: right, then O while reviewing.
    const auto outcome = run.run("2 <Enter> B <Enter> k D <Enter> k n B <Enter> k o z");
    ASSERT_EQ(outcome.kind, Kind::HandOff);
    EXPECT_EQ(outcome.program, "EXAMRUN");
    // After the title come two items, two attempted, one right at the first try and so 50 percent;
    // the right second answer to item 1 adds nothing.
    EXPECT_EQ(readFile("SECTIDX.1"),
              dosText({"Numbers", " 2", " 2", " 1", " 50", " 0 ", " 0 ", "Tutor"}));
    // One line for each category, right answers before items: 1 of 1, 0 of 1, and 0 of 0 for the
    // category this section lacks. After the "$" come the missed items. Item 2 is not among them,
    // although O was pressed on it after it was answered.
    EXPECT_EQ(readFile("SECTRES.1"), dosText({" 1 , 1 ", " 0 , 1 ", " 0 , 0 ", "$", " 1 "}));
}

TEST(TestMode, CountsSilentlyAndMovesOn) {
    EngineRun run;
    // Item 1 right, item 2 wrong, item 3 omitted.
    const auto outcome = run.run("1 <Enter> B <Enter> A <Enter> O z");
    // The result files are read below, so a run that ended in any other way must stop the test
    // here.
    ASSERT_EQ(outcome.kind, Kind::HandOff);
    const proctor::Screen& afterRight = run.beforeKey(5);
    EXPECT_EQ(textAt(afterRight, 4, 73, 4), "  1 ");
    // The next item is up without a key in between: Test mode opens no window that would have to
    // be closed.
    EXPECT_EQ(textAt(afterRight, 12, 71, 7), " 2 / 3 ");
    EXPECT_EQ(textAt(afterRight, 23, 2, 16), "       Arrows + ");
    const proctor::Screen& afterWrong = run.beforeKey(7);
    EXPECT_EQ(textAt(afterWrong, 4, 73, 4), "  1 ");
    EXPECT_EQ(textAt(afterWrong, 12, 71, 7), " 3 / 3 ");
    EXPECT_EQ(textAt(afterWrong, 15, 3, 20), std::string(20, ' '));
    EXPECT_TRUE(run.sounds().empty());
    // The omitted item is not attempted, so the percentage is 1 of 2 and not 1 of 3.
    EXPECT_EQ(readFile("SECTIDX.1"),
              dosText({"Numbers", " 3", " 2", " 1", " 50", " 0 ", " 0 ", "Test"}));
    // The omitted item 3 is listed as missed next to the wrong item 2.
    EXPECT_EQ(readFile("SECTRES.1"), dosText({" 1 , 1 ", " 0 , 1 ", " 0 , 1 ", "$", " 2 ", " 3 "}));
}

TEST(ShowExplanation, EmptyExplanationOpensAndClosesAnEmptyWindow) {
    testing::Item item = testing::fourChoiceItem();
    testing::EngineState s("k", testing::itemSection({item}));
    s.state.mode = Mode::Tutor;
    s.state.item.number = 1;
    s.state.item.selectedChoice = 5;  // E has no explanation
    s.state.item.state = ItemState::Reviewing;
    const proctor::Screen before = s.screen();
    proctor::Screen shown;
    // showExplanation returns only after its key, so the open window can be seen only from the
    // hook that runs as the key is taken.
    s.test.backend->setKeyHook([&](const proctor::ScriptToken&) { shown = s.screen(); });
    showExplanation(s.state);
    EXPECT_EQ(textAt(shown, 17, 3, 60), std::string(60, ' '));
    EXPECT_EQ(shown.cell(15, 2).ch, 201);  // the window's frame
    // Whole cells are compared, not just text, so closing the window must also bring back the
    // colours it covered.
    EXPECT_EQ(s.screen().cells(), before.cells());
}

}  // namespace
}  // namespace examrun
