// SPDX-License-Identifier: MIT
#include "common/answer_history.h"

#include <gtest/gtest.h>

#include <utility>

#include "console/files.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

using testing::dosText;
using testing::makeTempDir;
using testing::readFile;

// Checks that an answer history survives being written and read, stays within its bound and is
// refused with the bad line named when damaged, and that epoch seconds become UTC text. The
// round-trip and bound tests share this sample attempt, whose four items cover a right answer, a
// wrong one with a second try, an omitted item and an unreached one. The damage tests write their
// text by hand, so they exercise the parser without the writer.
Attempt tutorAttempt() {
    Attempt a;
    a.begin = "2026-01-05T09:00:00Z";
    a.end = "2026-01-05T09:04:10Z";
    a.mode = "Tutor";
    a.status = AttemptStatus::Abandoned;
    a.items = {{FirstAnswer::Chosen, 2, 2, true, 12, 0, 4},
               {FirstAnswer::Chosen, 1, 3, false, 7, 3, 5},
               {FirstAnswer::Omitted, 0, 5, false, 4, 0, 5},
               {FirstAnswer::NotReached, 0, 1, false, 0, 0, 0}};
    return a;
}

TEST(AnswerHistory, WrittenAsCrLfLinesAndReadBackWhole) {
    makeTempDir();
    AnswerHistory history;
    history.restarted = "2026-01-05T08:00:00Z";
    appendAttempt(history, tutorAttempt());
    TextWriter writer("ANSWERS.1");
    writeAnswerHistory(writer, history);
    writer.commit();
    const std::string bytes = readFile("ANSWERS.1");
    // Comparing the bytes before parsing keeps a mistake shared by writer and parser from
    // cancelling out. Choices held as numbers appear as letters: key 5 is E, and a second try of 0
    // is "-".
    EXPECT_EQ(bytes, dosText({"ANSWERS 1", "restarted 2026-01-05T08:00:00Z",
                              "attempt 2026-01-05T09:00:00Z 2026-01-05T09:04:10Z Tutor abandoned 4",
                              "1 B B right 12 - 4", "2 A C wrong 7 C 5", "3 omitted E wrong 4 - 5",
                              "4 unreached A wrong 0 - 0", "end"}));
    const AnswerHistory back = parseAnswerHistoryText(bytes);
    EXPECT_EQ(back.restarted, history.restarted);
    ASSERT_EQ(back.attempts.size(), 1u);
    const Attempt& a = back.attempts[0];
    EXPECT_EQ(a.mode, "Tutor");
    EXPECT_EQ(a.status, AttemptStatus::Abandoned);
    ASSERT_EQ(a.items.size(), 4u);
    EXPECT_EQ(a.items[1].choice, 1);
    EXPECT_EQ(a.items[1].key, 3);
    EXPECT_EQ(a.items[1].secondTry, 3);
    EXPECT_EQ(a.items[0].choices, 4);
    EXPECT_EQ(a.items[2].first, FirstAnswer::Omitted);
    EXPECT_EQ(a.items[3].first, FirstAnswer::NotReached);
    // Only item 1 scores. Item 2 reached its key, 3, on the second try, which does not count.
    EXPECT_EQ(a.score(), 1);
}

TEST(AnswerHistory, KeepsTheLastTwentyAttemptsNewestLast) {
    AnswerHistory history;
    for (int n = 0; n < 23; ++n) {
        Attempt a = tutorAttempt();
        // The seconds serve as a serial number, 0 to 22. With 23 attempts and room for 20, numbers
        // 0, 1 and 2 fall out, leaving 3 at the front.
        a.items[0].seconds = n;
        appendAttempt(history, a);
    }
    ASSERT_EQ(history.attempts.size(), kHistoryAttempts);
    EXPECT_EQ(history.attempts.front().items[0].seconds, 3);
    EXPECT_EQ(history.attempts.back().items[0].seconds, 22);
}

TEST(AnswerHistory, DamagedFilesNameTheirLine) {
    const std::string head =
        "ANSWERS 1\nattempt 2026-01-05T09:00:00Z 2026-01-05T09:01:00Z Test completed 1\n";
    const struct {
        std::string text;
        std::string message;
    } cases[] = {
        {"", "line 1: not an answer history"},
        {"ANSWERS 2\n", "line 1: not an answer history"},
        {"ANSWERS 1\nattempt yesterday 2026-01-05T09:01:00Z Test completed 0\nend\n",
         "line 2: not a UTC time: \"yesterday\""},
        {"ANSWERS 1\nattempt 2026-01-05T09:00:00Z 2026-01-05T09:01:00Z Exam completed 0\nend\n",
         "line 2: mode neither Test nor Tutor"},
        {head, "line 2: the attempt ends early"},
        {head + "1 B B right 3 - 5\n", "line 4: \"end\" expected"},
        {head + "2 B B right 3 - 5\nend\n", "line 3: item 1 expected"},
        {head + "1 F B wrong 3 - 5\nend\n", "line 3: not a choice letter: \"F\""},
        {head + "1 A B right 3 - 5\nend\n",
         "line 3: right or wrong disagrees with the answer and the key"},
        {head + "1 omitted B right 3 - 5\nend\n",
         "line 3: right or wrong disagrees with the answer and the key"},
        {head + "1 A B wrong -3 - 5\nend\n", "line 3: not a number of seconds: \"-3\""},
        {head + "1 A B wrong 3 -\nend\n", "line 3: an item needs 7 fields"},
        {head + "1 A B wrong 3 - 5 5 5\nend\n", "line 3: an item needs 7 fields"},
        {"ANSWERS 1\r\nrestarted \r\nattempt\r\n", "line 2: restarted needs a time"},
        {head + "1 A B wrong 3 - 6\nend\n", "line 3: not a number of choices: \"6\""},
    };
    for (const auto& c : cases) {
        // Any exception other than HistoryDamaged escapes this block and fails the test.
        try {
            parseAnswerHistoryText(c.text);
            ADD_FAILURE() << "read: " << c.text;
        } catch (const HistoryDamaged& e) {
            EXPECT_EQ(e.what(), c.message) << c.text;
        }
    }
}

TEST(AnswerHistory, MoreThanTwentyAttemptsIsDamage) {
    std::string text = "ANSWERS 1\n";
    // One attempt over the bound, each well formed with no items, so only the count is at fault.
    // The parser refuses the surplus that appendAttempt would trim.
    for (int n = 0; n < 21; ++n)
        text += "attempt 2026-01-05T09:00:00Z 2026-01-05T09:01:00Z Test completed 0\nend\n";
    EXPECT_THROW(parseAnswerHistoryText(text), HistoryDamaged);
}

TEST(AnswerHistory, UtcTimestamp) {
    // The value -1 needs rounding down to the previous day, not towards zero.
    const std::pair<long long, const char*> cases[] = {
        {0, "1970-01-01T00:00:00Z"},         {1767603600, "2026-01-05T09:00:00Z"},
        {951868799, "2000-02-29T23:59:59Z"},  // a leap day's last second
        {951868800, "2000-03-01T00:00:00Z"}, {1830297599, "2027-12-31T23:59:59Z"},
        {-1, "1969-12-31T23:59:59Z"},
    };
    for (const auto& [seconds, text] : cases) EXPECT_EQ(utcTimestamp(seconds), text) << seconds;
}

}  // namespace
}  // namespace proctor
