// SPDX-License-Identifier: MIT
#include "tools/results/item_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "tests/support/test_files.h"
#include "tools/results/answer_reports.h"
#include "tools/results/class_fixture.h"

namespace results {
namespace {

using proctor::Attempt;
using proctor::FirstAnswer;
using proctor::ItemAnswer;

// Checks the item analysis on classes built in memory: one small enough to work by hand and one of
// 240 simulated students. classOf turns a list of keys and a table of choices into the
// ClassResults that analyseItems reads, and simulate makes such a table with known faults planted
// in it. The flag test and the comparison with R both call simulate, whose fixed seed gives them
// the same class. The attempt choice is tested directly on a hand-made history, and the CSV test
// passes the analysis on to writeItems.
bool has(const ItemFigures& item, ItemFlag flag) {
    return std::find(item.flags.begin(), item.flags.end(), flag) != item.flags.end();
}

// A class of students, one completed attempt at section 1 each: every
// student's choices, item by item (0 for omitted).
ClassResults classOf(const std::vector<int>& keys, const std::vector<std::vector<int>>& choices,
                     const std::vector<std::vector<long>>& seconds = {}) {
    ClassResults results;
    for (size_t s = 0; s < choices.size(); ++s) {
        Attempt attempt;
        attempt.begin = "2026-01-05T09:00:00Z";
        attempt.end = "2026-01-05T09:10:00Z";
        attempt.mode = "Test";
        for (size_t i = 0; i < keys.size(); ++i) {
            ItemAnswer answer;
            const int choice = choices[s][i];
            // A choice of 0 becomes an omission. It cannot match a key of 1-5, so the item also
            // counts as not right.
            answer.first = choice == 0 ? FirstAnswer::Omitted : FirstAnswer::Chosen;
            answer.choice = choice;
            answer.key = keys[i];
            answer.right = choice == keys[i];
            // Without a table of times each item gets 10 seconds, which is the 10.0 the CSV test
            // looks for. A table that is given must have the same shape as the choices, since it
            // is indexed without a check.
            answer.seconds = seconds.empty() ? 10 : seconds[s][i];
            answer.choices = 5;
            attempt.items.push_back(answer);
        }
        StudentResults student;
        student.name = "student " + std::to_string(s + 1);
        proctor::AnswerHistory history;
        history.attempts.push_back(attempt);
        student.histories.push_back({1, "ANSWERS.1", history});
        results.students.push_back(std::move(student));
    }
    return results;
}

// Five students, three items, worked by hand. Item 1 (key A): right for
// the three strongest; item 2 (key B): right for the two weakest only;
// item 3 (key C): right for all but one, who omitted it.
TEST(ItemAnalysis, FiguresOfASmallClassWorkedByHand) {
    const ClassResults results = classOf({1, 2, 3},
                                         {{1, 4, 3},   // 2
                                          {1, 4, 3},   // 2
                                          {1, 2, 3},   // 3
                                          {4, 2, 3},   // 2
                                          {4, 2, 0}},  // 1
                                         {{4, 1, 9}, {6, 2, 9}, {8, 3, 9}, {10, 4, 9}, {30, 5, 9}});
    const std::vector<SectionAnalysis> analysis = analyseItems(results, AttemptChoice::Latest);
    ASSERT_EQ(analysis.size(), 1u);
    const SectionAnalysis& s = analysis[0];
    EXPECT_EQ(s.students, 5);
    // Scores 2, 2, 3, 2, 1 sum to 10 over 5 students.
    EXPECT_DOUBLE_EQ(s.mean, 2.0);
    // The squared deviations from 2 are 0, 0, 1, 0, 1; their sum 2 over N - 1 = 4 gives a variance
    // of 0.5.
    EXPECT_NEAR(s.sd, std::sqrt(0.5), 1e-12);
    // Indexed by score 0..3: nobody has 0, one student has 1, three have 2 and one has 3.
    EXPECT_EQ(s.histogram, (std::vector<int>{0, 1, 3, 1}));
    // Item variances (N - 1) 0.3, 0.3, 0.2 over the total's 0.5.
    ASSERT_TRUE(s.kr20);
    // The factor 1.5 is 3 items over 3 - 1. With item variances summing to 0.8 the result is 1.5 *
    // (1 - 1.6) = -0.9, so a negative reliability is reported as it is, not clamped to 0.
    EXPECT_NEAR(*s.kr20, 1.5 * (1 - 0.8 / 0.5), 1e-12);
    EXPECT_FALSE(s.sem);  // no error of measurement from a negative reliability

    const ItemFigures& first = s.itemFigures[0];
    EXPECT_EQ(first.answering, 5);
    EXPECT_DOUBLE_EQ(first.facility, 60.0);
    // The upper and lower groups: one student each (27 % of 5). The upper
    // is the student with 3; the lower the one with 1.
    ASSERT_TRUE(first.upperLower);
    // The student with 3 has item 1 right and the one with 1 has it wrong, so the difference is 1
    // - 0.
    EXPECT_DOUBLE_EQ(*first.upperLower, 1.0);
    EXPECT_TRUE(first.choice[1].key);
    EXPECT_EQ(first.choice[1].count, 3);
    // The three who chose A scored 2, 2 and 3 on the section.
    EXPECT_DOUBLE_EQ(*first.choice[1].meanScore, 7.0 / 3);
    EXPECT_EQ(first.choice[4].count, 2);
    // The two who chose D scored 2 and 1.
    EXPECT_DOUBLE_EQ(*first.choice[4].meanScore, 1.5);
    // Nobody chose B, so its mean score is empty, not 0.
    EXPECT_FALSE(first.choice[2].meanScore);
    // The middle of 4, 6, 8, 10, 30. The mean would be 11.6, so the slow student does not pull
    // this figure.
    EXPECT_DOUBLE_EQ(*first.medianSeconds, 8.0);
    // Rest scores 1 1 2 | 2 1 against 1 1 1 0 0.
    ASSERT_TRUE(first.pointBiserial);
    // The covariance sum is 4 - 5 * 0.6 * 1.4 = -0.2 and both sums of squares are 1.2, hence -0.2
    // / 1.2. The item itself must be left out of the score for this to hold.
    EXPECT_NEAR(*first.pointBiserial, -1.0 / 6, 1e-9);

    const ItemFigures& third = s.itemFigures[2];
    // The omission lowers this count to 4 but stays in the base of the facility below: 4 right of
    // 5 students is 80 %.
    EXPECT_EQ(third.answering, 4);
    EXPECT_DOUBLE_EQ(third.facility, 80.0);
    EXPECT_DOUBLE_EQ(*third.medianSeconds, 9.0);  // the omission has no first answer
    // All four who answered chose the key C, which leaves each of the other letters unchosen.
    EXPECT_EQ(third.deadDistractors, (std::vector<int>{1, 2, 4, 5}));
}

// The CSV: a row per item, a negative figure a number (no "'" before it),
// a section title a spreadsheet would run still guarded, the byte-order
// mark once.
TEST(ItemAnalysis, CsvRowsPerItemNumbersAsNumbers) {
    ClassResults results =
        classOf({1, 2, 3}, {{1, 4, 3}, {1, 4, 3}, {1, 2, 3}, {4, 2, 3}, {4, 2, 0}});
    results.itemAnalysis = analyseItems(results, AttemptChoice::Latest);
    results.itemAnalysis[0].name = "=SUM(A1)";
    std::ostringstream out;
    writeItems(out, results, Format::Csv, {false, true}, "latest");
    const std::string csv = out.str();
    // rfind with position 0 can match only at the very start, so this checks that the mark and the
    // header open the file.
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBFsection,title,students,item,key,", 0), 0u) << csv;
    EXPECT_EQ(csv.find("\xEF\xBB\xBF", 1), std::string::npos);
    // The row for item 1, with the figures worked out in the test above: -1/6 as -0.167, upper
    // minus lower 1.000, then choice A with 3 students, 60.0 % and a mean score of 7/3 as 2.33.
    EXPECT_NE(csv.find("\r\n1,'=SUM(A1),5,1,A,5,60.0,-0.167,1.000,10.0,3,60.0,2.33,"),
              std::string::npos)
        << csv;
    size_t rows = 0;
    // Counts line ends: one for the header and one for each of the three items.
    for (size_t at = csv.find("\r\n"); at != std::string::npos; at = csv.find("\r\n", at + 2))
        ++rows;
    EXPECT_EQ(rows, 4u);
}

// Abandoned attempts stand first and last, with the highest and the lowest score, so a choice that
// ignored the status would go wrong in all three modes. The completed ones score 2, 3 and 1, which
// makes First, Best and Latest three different attempts.
TEST(ItemAnalysis, AttemptChosenFirstLatestOrBestOfTheCompletedOnes) {
    proctor::AnswerHistory history;
    auto attempt = [](proctor::AttemptStatus status, int right) {
        Attempt a;
        a.status = status;
        for (int i = 0; i < 4; ++i)
            a.items.push_back({FirstAnswer::Chosen, 1, i < right ? 1 : 2, i < right, 1, 0, 5});
        return a;
    };
    // No attempts at all gives a null pointer, so callers must test the result before using it.
    EXPECT_EQ(chosenAttempt(history, AttemptChoice::Latest), nullptr);
    history.attempts = {attempt(proctor::AttemptStatus::Abandoned, 4),
                        attempt(proctor::AttemptStatus::Completed, 2),
                        attempt(proctor::AttemptStatus::Completed, 3),
                        attempt(proctor::AttemptStatus::Completed, 1),
                        attempt(proctor::AttemptStatus::Abandoned, 0)};
    // Addresses are compared, not contents: the result points into the history passed in and lasts
    // only as long as its attempts stay in place.
    EXPECT_EQ(chosenAttempt(history, AttemptChoice::First), &history.attempts[1]);
    EXPECT_EQ(chosenAttempt(history, AttemptChoice::Best), &history.attempts[2]);
    EXPECT_EQ(chosenAttempt(history, AttemptChoice::Latest), &history.attempts[3]);
}

// ---- a simulated class with planted faults ----

constexpr int kStudents = 240;
// These numbers count from 1 and must follow the order of the rows in simulate: 4 is the fourth
// row there. Moving a row means changing them too.
constexpr int kDeadItem = 4;       // its distractor C is never chosen
constexpr int kMisKeyedItem = 7;   // right answer B, keyed D
constexpr int kNegativeItem = 10;  // the weaker students get it right

// One row per student and one column per item, in the form classOf takes. The keys are the
// recorded ones, so the mis-keyed item carries its wrong key.
struct SimulatedClass {
    std::vector<int> keys;
    std::vector<std::vector<int>> choices;
};

// Abilities roughly normal; items of a two-parameter logistic model, the
// wrong answers spread over the distractors.
SimulatedClass simulate() {
    struct Item {
        // The answer steers the draw and the key goes into the class. They differ only in the
        // mis-keyed item.
        int answer;  // the choice the model makes right
        int key;     // the key recorded
        double a, b;
        // Indexed by the choice 1-5, so element 0 is unused. The weight of the right answer is
        // ignored when a distractor is drawn.
        std::array<double, 6> weights;  // of the distractors
    };
    const std::array<double, 6> even = {0, 1, 1, 1, 1, 1};
    std::vector<Item> items = {
        {1, 1, 1.2, -1.0, even},
        {2, 2, 1.0, -0.5, even},
        {3, 3, 1.5, 0.0, even},
        {1, 1, 1.1, 0.2, {0, 0, 1, 0, 1, 1}},  // dead distractor C
        {5, 5, 0.9, 0.5, even},
        {4, 4, 1.3, -0.2, even},
        {2, 4, 1.4, 0.0, {0, 1, 0, 1, 2, 1}},  // mis-keyed: D recorded, B right
        {3, 3, 1.0, 1.0, even},
        {5, 5, 1.2, -1.5, even},
        {2, 2, -1.0, 0.0, even},  // discriminates negatively
        {1, 1, 0.8, 0.3, even},
        {4, 4, 1.6, 0.8, even}};
    // Each call starts its own generator from the same seed, so repeated calls in one run make the
    // same class.
    std::mt19937 random(2026);
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    SimulatedClass made;
    for (const Item& item : items) made.keys.push_back(item.key);
    for (int s = 0; s < kStudents; ++s) {
        // Twelve uniform draws have a mean of 6 and a variance of 1 in sum, so starting at -6
        // gives mean 0 and standard deviation 1.
        double theta = -6;
        for (int k = 0; k < 12; ++k) theta += uniform(random);
        std::vector<int> row;
        for (const Item& item : items) {
            // At theta equal to b the chance is one half. With a = -1 and b = 0, a student at
            // theta 1 gets about 0.15 and one at -1 about 0.85, which is how the negative item
            // favours the weaker.
            const double p = 1 / (1 + std::exp(-1.7 * item.a * (theta - item.b)));
            if (uniform(random) < p) {
                row.push_back(item.answer);
                continue;
            }
            double total = 0;
            for (int c = 1; c <= 5; ++c) total += c == item.answer ? 0 : item.weights[c];
            double pick = uniform(random) * total;
            int chosen = 0;
            for (int c = 1; c <= 5; ++c) {
                if (c == item.answer || item.weights[c] == 0) continue;
                // Set before the test below, so that if rounding leaves pick at 0 or more after
                // the last weight, the last distractor with a weight stands and not 0, which would
                // mean an omission. In the mis-keyed item a pick of 2.5 leaves 1.5 after A and 0.5
                // after C, then goes negative at D.
                chosen = c;
                pick -= item.weights[c];
                if (pick < 0) break;
            }
            row.push_back(chosen);
        }
        made.choices.push_back(row);
    }
    return made;
}

TEST(ItemAnalysis, FlagsFindThePlantedFaultsOfASimulatedClass) {
    const SimulatedClass made = simulate();
    const SectionAnalysis s =
        analyseItems(classOf(made.keys, made.choices), AttemptChoice::Latest).at(0);
    ASSERT_EQ(s.students, kStudents);
    for (const ItemFigures& item : s.itemFigures) {
        SCOPED_TRACE("item " + std::to_string(item.number));
        // The able students choose B while D is recorded as right, so the item also correlates
        // negatively with the rest and both flags are expected.
        if (item.number == kMisKeyedItem) {
            EXPECT_TRUE(has(item, ItemFlag::PossibleMisKey));
            EXPECT_EQ(item.misKeyDistractors, std::vector<int>{2});
            EXPECT_TRUE(has(item, ItemFlag::CheckTheKey));
        } else if (item.number == kNegativeItem) {
            EXPECT_TRUE(has(item, ItemFlag::CheckTheKey));
        } else {
            EXPECT_FALSE(has(item, ItemFlag::CheckTheKey));
            EXPECT_FALSE(has(item, ItemFlag::LowDiscrimination));
            EXPECT_FALSE(has(item, ItemFlag::PossibleMisKey));
        }
        // Kept apart from the chain above so that the mis-keyed and the negative item are checked
        // for dead distractors as well.
        if (item.number == kDeadItem) {
            EXPECT_EQ(item.deadDistractors, std::vector<int>{3});
        } else {
            EXPECT_FALSE(has(item, ItemFlag::DeadDistractor));
        }
    }
}

// The same class through R's psych package (score.multiple.choice,
// alpha, response.frequencies): every figure they share to three decimals.
TEST(ItemAnalysis, AgreesWithRsPsychPackage) {
    // Fails both when Rscript is absent and when the package does not load; either way the test is
    // skipped.
    if (std::system("Rscript -e 'library(psych)' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "R with the psych package is not installed (Debian: r-cran-psych)";
    const SimulatedClass made = simulate();
    const SectionAnalysis s =
        analyseItems(classOf(made.keys, made.choices), AttemptChoice::Latest).at(0);

    const std::string dir = proctor::testing::makeTempDir(false);
    {
        // The inner block closes both files, and so flushes them, before the R script reads them.
        std::ofstream responses(dir + "/responses.csv");
        for (const auto& row : made.choices) {
            for (size_t i = 0; i < row.size(); ++i) responses << (i ? "," : "") << row[i];
            responses << "\n";
        }
        std::ofstream key(dir + "/key.csv");
        for (size_t i = 0; i < made.keys.size(); ++i) key << (i ? "," : "") << made.keys[i];
        key << "\n";
    }
    // Errors go to a file of their own, so that they cannot mix with the name and value pairs
    // parsed below, and are shown if the script fails.
    const std::string command = std::string("Rscript ") + PSYCH_CHECK_SCRIPT + " " + dir + " > " +
                                dir + "/psych.txt 2> " + dir + "/psych.err";
    ASSERT_EQ(std::system(command.c_str()), 0) << proctor::testing::readFile(dir + "/psych.err");
    std::map<std::string, double> psych;
    std::istringstream lines(proctor::testing::readFile(dir + "/psych.txt"));
    std::string name;
    double value = 0;
    while (lines >> name >> value) psych[name] = value;
    // Three section figures, and per item the facility, r.drop and five choice shares: 3 + 12 * 7
    // = 87.
    ASSERT_EQ(psych.size(), 3u + made.keys.size() * 7);

    auto agrees = [&](const std::string& figure, double ours) {
        // Leaves only the lambda when the name is absent, before the lookup by index could insert
        // a 0 for it.
        ASSERT_TRUE(psych.count(figure)) << figure;
        EXPECT_NEAR(ours, psych[figure], 0.0005) << figure;
    };
    agrees("mean", s.mean);
    agrees("sd", s.sd);
    agrees("kr20", *s.kr20);
    for (const ItemFigures& item : s.itemFigures) {
        const std::string n = std::to_string(item.number);
        // Ours are percentages, the script's are proportions.
        agrees("facility." + n, item.facility / 100);
        agrees("r.drop." + n, *item.pointBiserial);
        for (int c = 1; c <= 5; ++c)
            agrees("choice." + n + "." + std::to_string(c),
                   item.choice[static_cast<size_t>(c)].percent / 100);
    }
}

}  // namespace
}  // namespace results
