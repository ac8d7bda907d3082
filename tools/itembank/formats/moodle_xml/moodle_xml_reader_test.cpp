// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/moodle_xml/moodle_xml_reader.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "tests/support/test_files.h"

namespace itembank {
namespace {

using Lines = std::vector<std::string>;

// PROCTOR_SOURCE_DIR must be set when the tests run, because a std::string cannot be built from
// the null that getenv gives for an unset variable.
std::string fixture(const std::string& name) {
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The reader gets the full path as the file's name, so origins and warnings begin with that path.
// That is why the expected warnings below are built with fixture() too.
ImportLog readFixture() {
    const std::string file = fixture("moodle_quiz.xml");
    ImportLog log;
    readMoodleXml(file, proctor::testing::readFile(file), log);
    return log;
}

// Matches the name in brackets at the end of the origin, so the path and line number before it do
// not matter. The pointer leads into `log`, which must outlive it; nullptr means that no item has
// the name.
const ImportedItem* itemNamed(const ImportLog& log, const std::string& name) {
    for (const ImportedItem& item : log.items) {
        if (item.origin.ends_with("(" + name + ")")) return &item;
    }
    return nullptr;
}

TEST(MoodleXmlReader, SingleChoiceAndTrueFalseComeInWithTheirKeysFeedbackAndTopics) {
    const ImportLog log = readFixture();
    struct Case {
        std::string name;
        std::string category;
        Lines stem;
        Lines choices;
        int key;
        std::vector<Lines> explanations;
    };
    // `key` counts from 0, so tomato's 1 is "Tomato & pepper". `explanations` has one list per
    // choice, in the order of `choices`, and an empty list stands for a choice without feedback.
    const Case cases[] = {
        // html: the image a placeholder; the answer's own feedback, then the
        // right/wrong feedback, the general feedback with the key's; a
        // plain-text answer keeps its "<".
        {"tomato",
         "Fruit/Veg",
         {"Which of these is a fruit?", "[image: a tomato]"},
         {"Carrot", "Tomato & pepper", "Leek <b>"},
         1,
         {{"A root.", "Your answer is incorrect."},
          {"Your answer is correct.", "Botanists and cooks disagree."},
          {"Your answer is incorrect."}}},
        // Moodle's auto format: its line breaks kept; Moodle's words for
        // true and false.
        {"even",
         "Maths",
         {"Seven is even.", "True or false?"},
         {"True", "False"},
         1,
         {{"Seven is odd."}, {"Right: 7 = 2 x 3 + 1."}}},
        // Markdown: marks and the link's address dropped.
        {"markdown",
         "Maths",
         {"Squares", "", "What is 3 x 3? See the table."},
         {"6", "9"},
         1,
         {{}, {}}},
        // Moodle's top category is no topic.
        {"untopical", "", {"Water is wet."}, {"True", "False"}, 0, {{}, {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImportedItem* item = itemNamed(log, c.name);
        // An ASSERT and not an EXPECT, since the lines after it read through the pointer.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->category, c.category);
        EXPECT_EQ(item->stem, c.stem);
        EXPECT_EQ(item->choices, c.choices);
        EXPECT_EQ(item->key, c.key);
        EXPECT_EQ(item->explanations, c.explanations);
    }
    // Every expected name was found above, so an equal count shows that no other question came in.
    EXPECT_EQ(log.items.size(), std::size(cases));
    // The origin names the question's line, for the teacher to find it.
    EXPECT_NE(log.items[0].origin.find("moodle_quiz.xml:12 (tomato)"), std::string::npos)
        << log.items[0].origin;
    // The whole list is compared, in order: a further warning from any other question of the
    // fixture would fail the test as well.
    const Lines warnings = {fixture("moodle_quiz.xml") +
                                ":12 (tomato): warning: an image is shown as \"[image: a tomato]\"",
                            fixture("moodle_quiz.xml") +
                                ":12 (tomato): warning: the negative marks of wrong choices "
                                "are not kept"};
    EXPECT_EQ(log.warnings, warnings);
}

// Mathematics comes through the shared flattener, and a formula that has
// no plain form is kept with the same warning every reader gives.
TEST(MoodleXmlReader, TexIsWrittenAsTextOrKeptWithAWarning) {
    const std::string quiz =
        "<quiz><question type=\"multichoice\"><name><text>tex</text></name>"
        "<questiontext format=\"html\"><text>Is \\(\\frac{1}{3}\\) less than "
        "\\(\\oint_C F\\)?</text></questiontext><single>true</single>"
        "<answer fraction=\"100\"><text>yes</text></answer>"
        "<answer fraction=\"0\"><text>no</text></answer></question></quiz>";
    ImportLog log;
    readMoodleXml("q.xml", quiz, log);
    ASSERT_EQ(log.items.size(), 1u);
    // The fraction \frac{1}{3} has a plain form and becomes 1/3, while the contour integral keeps
    // its TeX with the delimiters around it.
    EXPECT_EQ(log.items[0].stem, Lines{"Is 1/3 less than \\(\\oint_C F\\)?"});
    EXPECT_EQ(log.warnings,
              Lines{"q.xml:1 (tex): warning: the formula \\(\\oint_C F\\) has no form in plain "
                    "text: it is shown as written"});
}

TEST(MoodleXmlReader, WhatCannotBeHeldIsSkippedWithAReason) {
    const ImportLog log = readFixture();
    // Listed in the order the skips are logged, since entry i is compared with skip i. A question
    // added to the fixture that gets skipped needs its line at the same position here.
    const std::pair<const char*, const char*> cases[] = {
        {"several", "more than one choice may be chosen (a multiple-answer question)"},
        {"six", "6 choices (2 to 5 can be held)"},
        {"nokey", "partial credit for a choice (only 100 % and 0 % can be held)"},
        {"zero", "no answer gives 100 %, so none is right"},
        {"capital", "a short-answer question"},
        {"sum", "a calculated multiple-choice question (its numbers are drawn as it is shown)"},
    };
    // Stops the test on a wrong count, because the loop indexes log.skips by the size of `cases`.
    ASSERT_EQ(log.skips.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Compares from the bracketed name to the end, so the reason must match in full while the
        // path and line number may vary.
        EXPECT_TRUE(log.skips[i].ends_with(std::string("(") + cases[i].first +
                                           "): skipped: " + cases[i].second))
            << log.skips[i];
    }
}

TEST(MoodleXmlReader, WhatIsNotAMoodleQuizIsRefusedNamingTheFile) {
    // The first text is broken XML; the second is well formed but has another format's root
    // element. Both must end in the same kind of exception.
    for (const char* text : {"<quiz><question", "<questestinterop/>"}) {
        ImportLog log;
        // The inner try looks at the message and then throws again, because EXPECT_THROW checks
        // the type of the exception and gives no access to its text.
        EXPECT_THROW(
            {
                try {
                    readMoodleXml("bank.xml", text, log);
                } catch (const std::runtime_error& e) {
                    // rfind with position 0 can match at the very start and nowhere else, so this
                    // asks whether the message begins with the file's name.
                    EXPECT_EQ(std::string(e.what()).rfind("bank.xml: ", 0), 0u) << e.what();
                    throw;
                }
            },
            std::runtime_error);
    }
}

}  // namespace
}  // namespace itembank
