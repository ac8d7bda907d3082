// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/gift/gift_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/test_files.h"

namespace itembank {
namespace {

using Lines = std::vector<std::string>;

// One question in, what it becomes: the item, or the one skip line.
struct GiftCase {
    // Shown through SCOPED_TRACE, so a failure in the loop tells which case it came from.
    const char* name;
    // Holds one question; a blank line inside it would split it into two blocks.
    const char* text;
    // One string for each line of the stem, with escapes and tags already resolved. It stays empty
    // in the cases that expect a skip.
    Lines stem;
    Lines choices;
    // Index into `choices`, from 0: in "{~Grant ~Jefferson =no one}" it is 2. In the cases with a
    // skip it is not looked at.
    int key;
    // One entry per choice and in the same order, so a choice without feedback needs its empty {}.
    std::vector<Lines> explanations;
    // A part of the message is enough, since the test searches for it; nullptr says that an item
    // is expected.
    const char* skip;  // the skip message's reason, or nullptr
};

// The rows pin down constructs and reasons for a skip. In the C++ strings a GIFT backslash is
// written twice, so "\\n" is GIFT's line break while "\n" ends a line of the file.
const GiftCase kGiftCases[] = {
    {"multiple choice",
     "Who's buried in Grant's tomb?{~Grant ~Jefferson =no one}",
     {"Who's buried in Grant's tomb?"},
     {"Grant", "Jefferson", "no one"},
     2,
     {{}, {}, {}},
     nullptr},
    {"missing word",
     "Grant is {~buried =entombed ~living} in Grant's tomb.",
     {"Grant is _____ in Grant's tomb."},
     {"buried", "entombed", "living"},
     1,
     {{}, {}, {}},
     nullptr},
    {"true with its feedback",
     "The sun is a star.{T#No, it is.#Yes, a yellow dwarf.}",
     {"The sun is a star."},
     {"True", "False"},
     0,
     {{"Yes, a yellow dwarf."}, {"No, it is."}},
     nullptr},
    {"false",
     "Grant is buried in Grant's tomb.{FALSE}",
     {"Grant is buried in Grant's tomb."},
     {"True", "False"},
     1,
     {{}, {}},
     nullptr},
    {"feedback and general feedback",
     "::Q1:: Pick one {\n~wrong#not that\n=right#Very good!\n####Because it is.}",
     {"Pick one"},
     {"wrong", "right"},
     1,
     {{"not that"}, {"Very good!", "Because it is."}},
     nullptr},
    {"escapes and line breaks",
     "a\\{b\\}\\nc\\:d {=1 \\= 1 ~2 \\~ 3\\#x}",
     {"a{b}", "c:d"},
     {"1 = 1", "2 ~ 3#x"},
     0,
     {{}, {}},
     nullptr},
    {"weights of 100 % and 0 %",
     "Q {~%100%yes ~%0%no}",
     {"Q"},
     {"yes", "no"},
     0,
     {{}, {}},
     nullptr},
    {"html",
     "[html]<p>One &amp; <b>two</b></p><p>three<br>four</p>{=a ~b}",
     {"One & two", "three", "four"},
     {"a", "b"},
     0,
     {{}, {}},
     nullptr},
    {"moodle format read as html",
     "[moodle]Is 1 &lt; 2?{=yes ~no}",
     {"Is 1 < 2?"},
     {"yes", "no"},
     0,
     {{}, {}},
     nullptr},
    {"plain keeps what looks like a tag",
     "[plain]Is <b> a tag?{=yes ~no}",
     {"Is <b> a tag?"},
     {"yes", "no"},
     0,
     {{}, {}},
     nullptr},
    {"markdown kept as written",
     "[markdown]Is *this* kept?{=yes ~no}",
     {"Is *this* kept?"},
     {"yes", "no"},
     0,
     {{}, {}},
     nullptr},
    {"marks of each answer and feedback",
     "Colour? {~[plain]blue#wrong ~red#[html]<b>wrong</b> =[moodle]Nunca &amp; jamás.}",
     {"Colour?"},
     {"blue", "red", "Nunca & jamás."},
     2,
     {{"wrong"}, {"wrong"}, {}},
     nullptr},
    {"a plain answer in an html question",
     "[html]<p>Which tag?</p>{=[plain]<b> ~[markdown]<i>#[plain]<i> it is not}",
     {"Which tag?"},
     {"<b>", "<i>"},
     0,
     {{}, {"<i> it is not"}},
     nullptr},
    {"TeX with its braces escaped",
     "What is \\(\\frac\\{1\\}\\{3\\}\\) of 9? {=3 ~\\(\\sqrt\\{9\\}\\)+1}",
     {"What is 1/3 of 9?"},
     {"3", "√9+1"},
     0,
     {{}, {}},
     nullptr},
    {"short answer", "Who?{=no one =nobody}", {}, {}, 0, {}, "a short-answer question"},
    {"short answer without =",
     "What's 6 plus 2? {eight}",
     {},
     {},
     0,
     {},
     "a short-answer question"},
    {"numerical", "When?{#1822:5}", {}, {}, 0, {}, "a numerical question"},
    {"matching", "Match {=Canada -> Ottawa =Italy -> Rome}", {}, {}, 0, {}, "a matching question"},
    {"essay", "Write about it.{}", {}, {}, 0, {}, "an essay question"},
    {"description", "Just some text.", {}, {}, 0, {}, "a description"},
    {"two right answers", "Q {=a =b ~c}", {}, {}, 0, {}, "2 correct answers"},
    {"partial weight", "Q {~%50%a ~%50%b ~c}", {}, {}, 0, {}, "an answer weighted 50 %"},
    {"weight past any number", "Q {=a ~%5e90%b}", {}, {}, 0, {}, "an answer weighted 5e90 %"},
    {"weight not a number", "Q {=a ~%nan%b}", {}, {}, 0, {}, "an answer weighted nan %"},
    {"six choices", "Q {=a ~b ~c ~d ~e ~f}", {}, {}, 0, {}, "6 choices"},
    {"no closing brace", "Q {=a ~b", {}, {}, 0, {}, "no closing }"},
};

TEST(GiftReader, EachConstructBecomesItsItemOrItsSkip) {
    for (const GiftCase& c : kGiftCases) {
        SCOPED_TRACE(c.name);
        ImportLog log;
        readGift("q.gift", std::string("// a comment\n") + c.text + "\n", log);
        if (c.skip != nullptr) {
            ASSERT_TRUE(log.items.empty());
            // ASSERT ends the test here if the count is wrong, since skips[0] is read next.
            ASSERT_EQ(log.skips.size(), 1u);
            // rfind with position 0 matches only at the start, so the message must begin with file
            // and line; the rest of the origin and the reason may follow.
            EXPECT_EQ(log.skips[0].rfind("q.gift:2", 0), 0u) << log.skips[0];
            EXPECT_NE(log.skips[0].find(c.skip), std::string::npos) << log.skips[0];
            continue;
        }
        // On failure the first skip is printed, if there is one, because it says why the question
        // gave no item.
        ASSERT_EQ(log.items.size(), 1u) << (log.skips.empty() ? "" : log.skips[0]);
        const ImportedItem& item = log.items[0];
        EXPECT_EQ(item.stem, c.stem);
        EXPECT_EQ(item.choices, c.choices);
        EXPECT_EQ(item.key, c.key);
        // Compares feedback and its place together: in the true/false case the text for the right
        // reply must be at index 0.
        EXPECT_EQ(item.explanations, c.explanations);
    }
}

TEST(GiftReader, CategoriesNameTheTopicOfTheQuestionsAfterThem) {
    ImportLog log;
    // Q1 stands before any category. Q3 follows its $CATEGORY: line with no blank line between,
    // and that path ends in a slash that must not give an empty topic.
    readGift("q.gift",
             "Q1 {=a ~b}\n\n$CATEGORY: $course$/top/Algebra\n\nQ2 {=a ~b}\n\n"
             "$CATEGORY: top/Geometry/\nQ3 {=a ~b}\n",
             log);
    ASSERT_EQ(log.items.size(), 3u);
    EXPECT_EQ(log.items[0].category, "");
    EXPECT_EQ(log.items[1].category, "Algebra");
    EXPECT_EQ(log.items[2].category, "Geometry");
}

TEST(GiftReader, AnImageIsNamedByItsAltTextWithAWarning) {
    ImportLog log;
    readGift("q.gift", "[html]See <img src=\"a.png\" alt=\"a map\">.{=a ~b}\n", log);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].stem, Lines{"See [image: a map]."});
    // Replacing the image loses something, so one warning must go with the item that is kept.
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("[image: a map]"), std::string::npos);
}

TEST(GiftReader, TeXWithNoWrittenFormIsShownAsWrittenWithAWarning) {
    ImportLog log;
    // Neither "\(" nor "\o" is a GIFT escape, so the TeX reaches the conversion with its
    // backslashes.
    readGift("q.gift", "Is \\(\\oint f\\) zero? {=yes ~no}\n", log);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_EQ(log.items[0].stem, Lines{"Is \\(\\oint f\\) zero?"});
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("\\(\\oint f\\)"), std::string::npos) << log.warnings[0];
}

TEST(GiftReader, MoodleExamplesFileGivesItsQuestionsAndSkipsTheRest) {
    // PROCTOR_SOURCE_DIR must be set in the environment to the root that holds tools/itembank.
    const std::string path = std::string(std::getenv("PROCTOR_SOURCE_DIR")) +
                             "/tools/itembank/testdata/moodle_examples.gift";
    ImportLog log;
    readGift("moodle_examples.gift", proctor::testing::readFile(path), log);
    // Must hold before items[4] is read below.
    ASSERT_EQ(log.items.size(), 5u);
    EXPECT_EQ(log.skips.size(), 4u);
    EXPECT_EQ(log.items[0].category, "Grant");
    EXPECT_EQ(log.items[4].category, "Geography");
    EXPECT_EQ(
        log.items[4].explanations[0],
        (Lines{"excellent answer!", "The tomb is a mausoleum: the bodies lie above ground."}));
}

}  // namespace
}  // namespace itembank
