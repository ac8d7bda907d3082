// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/aiken/aiken_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_files.h"

namespace itembank {
namespace {

using Lines = std::vector<std::string>;

// `skip` decides how a row is read: null means one item is expected with these choices and this
// key, otherwise it is a piece of the expected skip message and `choices` and `key` are not looked
// at.
struct AikenCase {
    const char* name;
    const char* text;
    Lines choices;
    int key;
    const char* skip;
};

// Keys count from 0, so "ANSWER: B" expects 1. The last row has blank lines before the first
// choice and before the answer line, two places where a blank line does not end a question.
const AikenCase kAikenCases[] = {
    {"periods", "Which?\nA. one\nB. two\nANSWER: B\n", {"one", "two"}, 1, nullptr},
    {"brackets",
     "Which?\nA) one\nB) two\nC) three\nANSWER: A\n",
     {"one", "two", "three"},
     0,
     nullptr},
    {"six choices", "Which?\nA. 1\nB. 2\nC. 3\nD. 4\nE. 5\nF. 6\nANSWER: A\n", {}, 0, "6 choices"},
    {"answer not a choice", "Which?\nA. 1\nB. 2\nANSWER: C\n", {}, 0, "is not one of the choices"},
    {"no answer line", "Which?\nA. 1\nB. 2\n", {}, 0, "no ANSWER: line"},
    {"answer without its colon", "Which?\nA. 1\nB. 2\nANSWER B\n", {}, 0, "\"ANSWER B\" is not"},
    {"blank line before the answer", "Which?\n\nA. 1\nB. 2\n\nANSWER: B\n", {"1", "2"}, 1, nullptr},
};

TEST(AikenReader, EachFormBecomesItsItemOrItsSkip) {
    for (const AikenCase& c : kAikenCases) {
        SCOPED_TRACE(c.name);
        ImportLog log;
        readAiken("q.txt", c.text, log);
        if (c.skip != nullptr) {
            // The count is asserted, not just expected, because the next lines index into the
            // list.
            ASSERT_EQ(log.skips.size(), 1u);
            EXPECT_NE(log.skips[0].find(c.skip), std::string::npos) << log.skips[0];
            EXPECT_EQ(log.skips[0].rfind("q.txt:1: ", 0), 0u) << log.skips[0];
            continue;
        }
        ASSERT_EQ(log.items.size(), 1u);
        EXPECT_EQ(log.items[0].stem, Lines{"Which?"});
        EXPECT_EQ(log.items[0].choices, c.choices);
        EXPECT_EQ(log.items[0].key, c.key);
    }
}

// Each faulty question is skipped by itself: the next is read whole, with
// its own key.
TEST(AikenReader, AQuestionWithoutAValidAnswerLineNeverJoinsTheNext) {
    // PROCTOR_SOURCE_DIR must be set when the tests run, as a std::string cannot be built from a
    // null pointer.
    const std::string text =
        proctor::testing::readFile(std::string(std::getenv("PROCTOR_SOURCE_DIR")) +
                                   "/tools/itembank/testdata/aiken_errors.aiken");
    ImportLog log;
    readAiken("e.aiken", text, log);
    ASSERT_EQ(log.items.size(), 4u);
    EXPECT_EQ(log.items[3].stem, Lines{"Which is a fruit?"});
    EXPECT_EQ(log.items[3].key, 0);
    EXPECT_EQ(log.items[0].stem, Lines{"What is 3 + 3?"});
    EXPECT_EQ(log.items[0].choices, (Lines{"6", "7"}));
    EXPECT_EQ(log.items[0].key, 0);
    EXPECT_EQ(log.items[1].stem, Lines{"Which ocean is deepest?"});
    EXPECT_EQ(log.items[1].key, 1);
    EXPECT_EQ(log.items[2].stem, Lines{"Which colour is the sky?"});
    EXPECT_EQ(log.items[2].choices, (Lines{"Blue", "Green"}));
    EXPECT_EQ(log.items[2].key, 0);
    // The whole list is compared, so an extra, missing or reordered skip fails too. The numbers
    // are those of each question's first line, except at 29, where the stray answer line has no
    // question and is reported by its own number.
    EXPECT_EQ(log.skips,
              (Lines{"e.aiken:1: skipped: no ANSWER: line",
                     "e.aiken:11: skipped: \"ANSWER B\" is not an answer line (it is written "
                     "ANSWER: and the letter)",
                     "e.aiken:21: skipped: no ANSWER: line",
                     "e.aiken:29: skipped: an answer line with no question before it",
                     "e.aiken:30: skipped: ANSWER: \"Z\" is not one of the choices",
                     "e.aiken:34: skipped: no ANSWER: line"}));
}

TEST(AikenReader, MoodleExampleFileAndTheFormsTellAikenFromGift) {
    const std::string text =
        proctor::testing::readFile(std::string(std::getenv("PROCTOR_SOURCE_DIR")) +
                                   "/tools/itembank/testdata/moodle_examples.aiken");
    ImportLog log;
    readAiken("moodle_examples.aiken", text, log);
    ASSERT_EQ(log.items.size(), 1u);
    // Key 3 is the fourth choice.
    EXPECT_EQ(log.items[0].key, 3);
    ASSERT_EQ(log.skips.size(), 1u);
    EXPECT_EQ(log.skips[0], "moodle_examples.aiken:8: skipped: 6 choices (at most 5)");
    EXPECT_TRUE(looksLikeAiken(text));
    // The brace settles it: looksLikeAiken returns false on the first line and never reaches the
    // ANSWER: line after it.
    EXPECT_FALSE(looksLikeAiken("Q {=a ~b}\nANSWER: A\n"));
}

}  // namespace
}  // namespace itembank
