// SPDX-License-Identifier: MIT
// `proctor results --attempts`, `--items`, gradebook and QTI results over a
// class made by the real programs.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <set>

#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

using Json = nlohmann::json;
using testing::classOfThirty;
using testing::programPath;
using testing::runProcess;

// Appends the class folder after the options, runs the program and parses its standard output. The
// status check does not stop the helper, since a fatal gtest assertion needs a function returning
// void; if the output is not JSON, the parse then throws and the calling test fails with the error
// text already logged.
Json resultsJson(const std::vector<std::string>& options) {
    std::vector<std::string> arguments = options;
    arguments.push_back(classOfThirty().root);
    const auto run = runProcess(programPath("proctor-results"), arguments, ".");
    EXPECT_EQ(run.status, 0) << run.err;
    return Json::parse(run.out);
}

// What the class fixture made (its keys files): the quitters leave section
// 1 early, the erasers take it twice with an erase between, a few take it
// in Tutor mode, one never starts.
TEST(AnswersCommand, AttemptsOfAClassMadeByTheRealPrograms) {
    const Json attempts = resultsJson({"--attempts", "--format", "json"});
    const Json results = resultsJson({"--format", "json"});
    // The two reports name a student under different keys, "name" here and "student" in the
    // attempts list, so this map joins them.
    std::map<std::string, Json> byName;
    for (const Json& student : results["students"]) byName[student["name"]] = student;
    int abandoned = 0, tutor = 0, none = 0;
    for (const Json& student : attempts["students"]) {
        const std::string name = student["student"];
        SCOPED_TRACE(name);
        // A student with no sections has not started. The count taken here is compared after the
        // loop with the single such student expected.
        if (student["sections"].empty()) {
            ++none;
            continue;
        }
        for (const Json& section : student["sections"]) {
            // Fatal on purpose: back() on an empty array is undefined, and the next line calls it.
            ASSERT_FALSE(section["attempts"].empty());
            const Json& last = section["attempts"].back();
            // Timestamps written in one fixed-width form, such as 2026-01-06T10:00:00Z, sort as
            // text in time order, so a plain string comparison is enough.
            EXPECT_LE(std::string(last["began"]), std::string(last["ended"]));
            // The comparison adds 0 or 1. The tally is per section, so a student who abandoned two
            // sections would count twice; the same holds for the Tutor tally.
            abandoned += last["status"] == "abandoned";
            tutor += last["mode"] == "Tutor";
            // One attempt per section: an erase empties the history, and
            // nobody here took a section twice without one.
            EXPECT_EQ(section["attempts"].size(), 1u);
            // The last attempt's score is what SECTRES. recorded.
            for (const Json& s : byName[name]["sections"]) {
                if (s["section"] != section["section"]) continue;
                // The two reports use different words: "completed" must match "complete", and any
                // other attempt status, such as "abandoned", must match "incomplete".
                EXPECT_EQ(s["status"], last["status"] == "completed" ? "complete" : "incomplete");
                // The number correct is optional in the class results, so the score is compared
                // only where one was recorded.
                if (s.contains("correct")) {
                    EXPECT_EQ(s["correct"], last["score"]);
                }
            }
            for (const Json& answer : last["answers"]) {
                const bool chosen = answer["answer"].size() == 1 &&
                                    std::string(answer["answer"]).find_first_of("ABCDE") == 0;
                // Being right needs both a letter and a match: A against key A is right, B against
                // key A is wrong, and an empty answer is wrong whatever the key holds.
                EXPECT_EQ(answer["right"], chosen && answer["answer"] == answer["key"]);
            }
        }
    }
    EXPECT_EQ(none, 1);
    EXPECT_GE(abandoned, 3);
    EXPECT_GE(tutor, 3);
}

TEST(AnswersCommand, ItemAnalysisOfTheClass) {
    // The expected figures are counted afresh from the attempts report, so the item analysis is
    // checked against a separate tally and not against itself.
    const Json attempts = resultsJson({"--attempts", "--format", "json"});
    int completedSection1 = 0;
    std::map<int, std::map<std::string, int>> chosen;  // item -> letter -> count
    for (const Json& student : attempts["students"]) {
        for (const Json& section : student["sections"]) {
            // Only a last attempt that was completed enters the tally; a student who left section
            // 1 early adds nothing to the counts or to the number of students.
            if (section["section"] != 1 || section["attempts"].back()["status"] != "completed")
                continue;
            ++completedSection1;
            // Items are numbered by their place in the answers, starting again at 1 for each
            // student, so this relies on the answers being listed in item order.
            int item = 0;
            for (const Json& answer : section["attempts"].back()["answers"])
                ++chosen[++item][answer["answer"]];
        }
    }
    const Json items = resultsJson({"--items", "--format", "json"});
    ASSERT_FALSE(items["sections"].empty());
    const Json& s = items["sections"][0];
    EXPECT_EQ(s["section"], 1);
    EXPECT_EQ(s["students"], completedSection1);
    // The figures are flagged unstable below 20 students: 19 sets the flag, 20 does not.
    EXPECT_EQ(s["unstable"], completedSection1 < 20);
    // The bins must add up to the number of students, so nobody is dropped or counted in two bins.
    int histogramStudents = 0;
    for (const Json& n : s["histogram"]) histogramStudents += n.get<int>();
    EXPECT_EQ(histogramStudents, completedSection1);
    ASSERT_EQ(s["item_figures"].size(), 14u);
    for (const Json& item : s["item_figures"]) {
        const int number = item["item"];
        SCOPED_TRACE(number);
        int answering = 0;
        for (const Json& c : item["choices"]) {
            // A letter nobody picked is missing from the map, and indexing it yields 0, which is
            // the count the report must then show.
            EXPECT_EQ(c["count"], chosen[number][c["choice"]]);
            answering += c["count"].get<int>();
        }
        EXPECT_EQ(item["answering"], answering);
    }

    // The text form says the same in a table, and the page has its section.
    const auto text =
        runProcess(programPath("proctor-results"), {"--items", classOfThirty().root}, ".");
    EXPECT_NE(text.out.find("Section 1, "), std::string::npos) << text.out;
    EXPECT_NE(text.out.find(std::to_string(completedSection1) + " students; mean "),
              std::string::npos);
    const auto page =
        runProcess(programPath("proctor-results"), {"--format", "html", classOfThirty().root}, ".");
    EXPECT_NE(page.out.find("<h2 id=\"item-analysis\">Item analysis</h2>"), std::string::npos);
}

TEST(AnswersCommand, GradebookHasARowPerStudent) {
    const auto run = runProcess(programPath("proctor-results"),
                                {"--format", "gradebook", classOfThirty().root}, ".");
    ASSERT_EQ(run.status, 0) << run.err;
    std::vector<std::string> rows;
    size_t start = 0;
    // The split relies on each row, the last included, ending in CR LF; the step of 2 passes over
    // that pair.
    while (start < run.out.size()) {
        const size_t end = run.out.find("\r\n", start);
        rows.push_back(run.out.substr(start, end - start));
        start = end + 2;
    }
    // One heading row and thirty students.
    ASSERT_EQ(rows.size(), 31u);
    EXPECT_EQ(rows[0].rfind("Student,Section 1 ", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find(",Total (%),Status"), std::string::npos) << rows[0];
    std::set<std::string> statuses;
    for (size_t i = 1; i < rows.size(); ++i)
        statuses.insert(rows[i].substr(rows[i].rfind(',') + 1));
    // Comparing whole sets means both statuses must occur and no other may, so a student shown as
    // complete would fail here.
    EXPECT_EQ(statuses, (std::set<std::string>{"in progress", "not started"}));
}

// The structure of the published QTI 3.0 results: context with the
// candidate's identifier, testResult with its outcome variables, an
// itemResult per item with the response as a choice identifier.
TEST(AnswersCommand, QtiResultsOneAssessmentResultPerStudentAndAttempt) {
    const auto run = runProcess(programPath("proctor-results"),
                                {"--format", "qti-results", classOfThirty().root}, ".");
    ASSERT_EQ(run.status, 0) << run.err;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(run.out.c_str()));
    const Json attempts = resultsJson({"--attempts", "--format", "json"});
    // A student who has not started has no sections and adds nothing, so no assessmentResult is
    // expected for them.
    size_t expected = 0;
    for (const Json& student : attempts["students"])
        for (const Json& section : student["sections"]) expected += section["attempts"].size();
    size_t results = 0;
    for (pugi::xml_node result : doc.child("proctor-results").children("assessmentResult")) {
        ++results;
        EXPECT_STREQ(result.attribute("xmlns").value(),
                     "http://www.imsglobal.org/xsd/imsqti_result_v3p0");
        // The candidate's identifier is an NCName, as the schema types it.
        const std::string candidate = result.child("context").attribute("sourcedId").value();
        EXPECT_FALSE(candidate.empty());
        // An NCName may not hold a space, slash or colon, nor begin with a digit, so a student's
        // name or path cannot serve as it stands.
        EXPECT_EQ(candidate.find_first_of(" /:"), std::string::npos) << candidate;
        EXPECT_FALSE(candidate[0] >= '0' && candidate[0] <= '9');
        const pugi::xml_node test = result.child("testResult");
        EXPECT_STREQ(test.attribute("identifier").value(), "TEST");
        const pugi::xml_node score =
            test.find_child_by_attribute("outcomeVariable", "identifier", "SCORE");
        int right = 0;
        int items = 0;
        for (pugi::xml_node item : result.children("itemResult")) {
            ++items;
            const std::string id = item.attribute("identifier").value();
            EXPECT_EQ(id.rfind("S", 0), 0u);
            // The items must come in order, counted from 1 within the attempt: the third must hold
            // "-Q3".
            EXPECT_NE(id.find("-Q" + std::to_string(items)), std::string::npos);
            const pugi::xml_node response = item.child("responseVariable");
            EXPECT_STREQ(response.attribute("baseType").value(), "identifier");
            // pugixml returns an empty string for a missing node, so an unanswered item reads as
            // empty here and passes the next check.
            const std::string given = response.child("candidateResponse").child_value("value");
            EXPECT_TRUE(given.empty() || (given.size() == 1 && given[0] >= 'A' && given[0] <= 'E'));
            const std::string itemScore =
                item.find_child_by_attribute("outcomeVariable", "identifier", "SCORE")
                    .child_value("value");
            // Checked both ways: a matching response must score 1, and a score of 1 needs a
            // matching response.
            EXPECT_EQ(itemScore == "1",
                      given == response.child("correctResponse").child_value("value"));
            right += itemScore == "1";
        }
        // Compared as text, so the total must be written as a plain whole number: 12 right answers
        // need "12", not "12.0".
        EXPECT_EQ(std::to_string(right), score.child_value("value"));
    }
    EXPECT_EQ(results, expected);
    // Keeps the test from passing on two counts that agree only because both are zero or very
    // small.
    EXPECT_GT(results, 25u);
}

// A damaged history is its section's problem, named with its line; one the
// engine restarted says so once, with the attempts after it.
TEST(AnswersCommand, DamagedAndRestartedHistoriesAreReported) {
    const std::string root = proctor::testing::makeTempDir(false);
    // Both folders start as copies of the same student; only their section 1 histories are then
    // replaced, one with a damaged file and one with a restarted but readable file.
    testing::copyStudent(testing::smallClass().ada, root + "/ada");
    testing::copyStudent(testing::smallClass().ada, root + "/bea");
    proctor::testing::writeFile(root + "/ada/ANSWERS.1", "ANSWERS 1\r\nattempt soon\r\n");
    proctor::testing::writeFile(
        root + "/bea/ANSWERS.1",
        "ANSWERS 1\r\nrestarted 2026-01-06T10:00:00Z\r\n"
        "attempt 2026-01-06T10:00:00Z 2026-01-06T10:05:00Z Test completed 1\r\n"
        "1 A A right 7 - 4\r\nend\r\n");
    const auto run = runProcess(programPath("proctor-results"), {"--attempts", root}, ".");
    // The damaged history makes the exit status 1, yet the report is still written: the problem
    // goes to standard error and the other student's attempts to standard output.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("ada, section 1: ANSWERS.1: line 2: an attempt expected"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("note: the history was damaged and started afresh on "
                           "2026-01-06T10:00:00Z; the damaged file is kept as ANSLOST.1"),
              std::string::npos)
        << run.out;
    // The history written above holds one item, answered A against key A, hence a score of 1 of 1.
    EXPECT_NE(
        run.out.find("2026-01-06T10:00:00Z to 2026-01-06T10:05:00Z  Test   completed  1 of 1"),
        std::string::npos)
        << run.out;
}

}  // namespace
}  // namespace results
