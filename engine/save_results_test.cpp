// SPDX-License-Identifier: MIT
#include "engine/save_results.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "console/keys.h"
#include "engine/engine_test_fixture.h"
#include "tests/support/permissions.h"

namespace examrun {
namespace {

using proctor::testing::dosText;
using proctor::testing::Outcome;
using proctor::testing::textAt;
using testing::EngineState;

// Twelve items in four categories (the fourth has none here): items 4 and
// 11 missed, and category 3 counted more often than it has items.
void fillResults(EngineState& run) {
    // Four categories are counted although the bank fills three, so the results file must also
    // give a line to a category with no items.
    run.state.parms.categoryCount = 4;
    run.state.tallies.attempted = 12;
    run.state.tallies.correctFirstTry = 9;
    // The summary screen normally leaves these figures in the state. It is not run here, so they
    // are set by hand: 9 of 12 is 75 percent.
    run.state.summary.percent = 75;
    run.state.summary.averageMinutes = 1;
    run.state.summary.averageSeconds = 7;
    // The list is indexed by item number, so entries 4 and 11 are the items named at the end of
    // the results file.
    run.state.tallies.missed[4] = true;
    run.state.tallies.missed[11] = true;
    // Entry 0 is not a category. With four items in categories 1 to 3, one miss leaves 3 of 4
    // right, while the 5 misses of category 3 would leave -1 and must come out as 0.
    run.state.tallies.categoryMissed = {0, 1, 1, 5};
}

// Runs the two steps that end a section: saveSectionResults writes the files and returns where to
// go, and handOff carries that out. The returned Outcome therefore shows the program that was
// really started, or that the run ended instead.
Outcome save(EngineState& run, proctor::Key key) {
    return proctor::testing::runToEnd(run.console(), [&](proctor::Console&) {
        handOff(run.state, saveSectionResults(run.state, key));
    });
}

// The order is title, items, attempted, right at the first try, percent, minutes, seconds and
// mode. The two time lines carry a blank on both sides, the counts only one in front, and the
// comparison is exact.
const std::string kIndexFile =
    dosText({"Quantitative Reasoning", " 12", " 12", " 9", " 75", " 1 ", " 7 ", "Test"});
// One "right, available" pair per category comes first, then the "$" separator, then the numbers
// of the missed items. Category 4 has nothing available and gives 0 , 0.
const std::string kResultsFile =
    dosText({" 3 , 4 ", " 3 , 4 ", " 0 , 4 ", " 0 , 0 ", "$", " 4 ", " 11 "});

TEST(SaveSectionResults, WritesTheThreeFilesInTheirForms) {
    EngineState run("", testing::endingSection(12, 3));
    fillResults(run);
    // An index from an earlier attempt is already there, so the test also shows that the new text
    // replaces it instead of following it.
    proctor::testing::writeFile(run.dataFile("SECTIDX.3"), dosText({"old index"}));

    const Outcome outcome = save(run, proctor::keys::kEnter);

    EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
    EXPECT_EQ(outcome.program, "EXAMRUN");
    EXPECT_EQ(run.readData("SECTIDX.3"), kIndexFile);
    EXPECT_EQ(run.readData("SECTRES.3"), kResultsFile);
    EXPECT_EQ(run.readData("SECT.NUM"), dosText({" 4 ", " 0 "}));
    // substr counts from 0, so 22 is screen column 23, where the message starts.
    EXPECT_EQ(run.screen().rowText(12).substr(22, 34), "Now saving data from: SECTION # 3 ");
    // Nothing but the three files and the answer history is left in the
    // directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(run.dataDir),
                            std::filesystem::directory_iterator()),
              4);
}

// Items 1-3 of a Tutor attempt: right, wrong then right at the second try,
// omitted; the rest never reached.
void fillAnswers(EngineState& run) {
    run.state.mode = Mode::Tutor;
    // This is 2026-01-05T09:00:00Z in seconds since 1970, the start stamp the history test
    // expects.
    run.state.answers.beganAt = 1767603600;
    run.state.answers.items[1] = {proctor::FirstAnswer::Chosen, 1, 0, true, 9, 0, 5};
    // Comes out as "2 B A wrong 31 A 4": choice 2 is B, the item took 31 seconds, and the second
    // try, 1, is A. Where there was no second try the 0 is written as "-".
    run.state.answers.items[2] = {proctor::FirstAnswer::Chosen, 2, 0, false, 31, 1, 4};
    run.state.answers.items[3] = {proctor::FirstAnswer::Omitted, 0, 0, false, 4, 0, 5};
}

// Builds a history file of one-item attempts. The seconds of attempt n are n itself, which tells
// the attempts apart after the file is rewritten; `status` goes in unchecked, so a caller can also
// build a file that does not parse.
std::string historyLines(int attempts, const std::string& status) {
    std::string text = "ANSWERS 1\r\n";
    for (int n = 0; n < attempts; ++n) {
        // The remainder keeps the day between 1 and 9, so it fits behind the "0" already in the
        // text however many attempts are asked for.
        text += "attempt 2025-12-0" + std::to_string(n % 9 + 1) +
                "T08:00:00Z 2025-12-01T08:10:00Z Test " + status + " 1\r\n1 B A wrong " +
                std::to_string(n) + " - 5\r\nend\r\n";
    }
    return text;
}

// Starts from a full history of 20 attempts, numbered 0 to 19 by their seconds. Adding one makes
// 21, so number 0 must go and number 1 becomes the first.
TEST(SaveSectionResults, AnswerHistoryGainsTheAttemptNewestLastAtMostTwenty) {
    EngineState run("", testing::endingSection(4, 3));
    fillResults(run);
    fillAnswers(run);
    run.state.abandoned = true;
    proctor::testing::writeFile(run.dataFile("ANSWERS.3"), historyLines(20, "completed"));
    const double start = run.test.backend->now();

    save(run, proctor::keys::kEnter);

    const std::string text = run.readData("ANSWERS.3");
    const proctor::AnswerHistory history = proctor::parseAnswerHistoryText(text);
    ASSERT_EQ(history.attempts.size(), 20u);
    EXPECT_EQ(history.attempts.front().items[0].seconds, 1);  // the oldest one gone
    // The end stamp is the start time plus the whole seconds on the test clock. The cast drops the
    // fraction, as the stamp has none.
    const std::string end = proctor::utcTimestamp(1767603600LL + static_cast<long long>(start));
    // The search covers the whole attempt, including item 4, which was not reached but still gets
    // a line. The last number in the heading is the item count, not the number answered.
    EXPECT_NE(text.find("attempt 2026-01-05T09:00:00Z " + end +
                        " Tutor abandoned 4\r\n"
                        "1 A A right 9 - 5\r\n2 B A wrong 31 A 4\r\n3 omitted A wrong 4 - 5\r\n"
                        "4 unreached A wrong 0 - 0\r\nend\r\n"),
              std::string::npos)
        << text;
    // A history that parses is extended in place, so no copy is put aside.
    EXPECT_FALSE(std::filesystem::exists(run.dataDir + "/ANSLOST.3"));
}

TEST(SaveSectionResults, DamagedAnswerHistoryIsKeptAsideAndStartedAfresh) {
    EngineState run("", testing::endingSection(4, 3));
    fillResults(run);
    fillAnswers(run);
    // "finished" is not a status the history format knows, and that one word makes the whole file
    // count as damaged.
    const std::string damaged = historyLines(2, "finished");
    proctor::testing::writeFile(run.dataFile("ANSWERS.3"), damaged);

    const Outcome outcome = save(run, proctor::keys::kEnter);

    EXPECT_EQ(outcome.program, "EXAMRUN");
    // The old text must survive byte for byte, since it can no longer be read as attempts.
    EXPECT_EQ(run.readData("ANSLOST.3"), damaged);
    const proctor::AnswerHistory history =
        proctor::parseAnswerHistoryText(run.readData("ANSWERS.3"));
    // The new history carries a note that it was restarted, so a reader can tell it from a first
    // attempt.
    EXPECT_FALSE(history.restarted.empty());
    ASSERT_EQ(history.attempts.size(), 1u);
    // `abandoned` is left unset here, which is what makes the attempt count as completed.
    EXPECT_EQ(history.attempts[0].status, proctor::AttemptStatus::Completed);
}

TEST(SaveSectionResults, NoMissedItemEndsWithTheSeparator) {
    EngineState run("", testing::endingSection(3, 3));
    // There are three items in three categories but only two are counted, so two pairs are
    // written: the number of pairs follows categoryCount, not the categories found in the bank.
    run.state.parms.categoryCount = 2;
    save(run, proctor::keys::kEnter);
    EXPECT_EQ(run.readData("SECTRES.3"), dosText({" 1 , 1 ", " 1 , 1 ", "$"}));
}

// Two rules meet in this table. The stored section number goes up by one only when the section was
// not abandoned, and the menu is started on Esc or once the last section is done. An abandoned
// section 5 left with Enter therefore stays at 5 and starts EXAMRUN again.
TEST(SaveSectionResults, WhereControlGoesAfterSaving) {
    const struct {
        const char* name;
        int section;
        bool abandoned;
        proctor::Key key;
        const char* program;
        const char* sectNum;
        bool completion;
    } cases[] = {
        {"next section", 3, false, proctor::keys::kEnter, "EXAMRUN", " 4 ", false},
        {"Esc to the menu", 3, false, proctor::keys::kEsc, "CHOOSER", " 4 ", false},
        {"last section", 5, false, proctor::keys::kEnter, "CHOOSER", " 6 ", true},
        {"last section, Esc", 5, false, proctor::keys::kEsc, "CHOOSER", " 6 ", true},
        {"abandoned last section", 5, true, proctor::keys::kEnter, "EXAMRUN", " 5 ", false},
        {"abandoned, Esc", 3, true, proctor::keys::kEsc, "CHOOSER", " 3 ", false},
        {"abandoned first section", 1, true, proctor::keys::kEnter, "EXAMRUN", " 1 ", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state and data directory for each row keep one row's files from satisfying the
        // checks of the next.
        EngineState run("", testing::endingSection(12, 3));
        fillResults(run);
        run.state.sectionNumber = c.section;
        run.state.abandoned = c.abandoned;
        const double start = run.test.backend->now();

        const Outcome outcome = save(run, c.key);

        EXPECT_EQ(outcome.kind, Outcome::Kind::HandOff);
        EXPECT_EQ(outcome.program, c.program);
        // The number is written on both ways out, so the program started next finds the section to
        // give even when the student goes to the menu.
        EXPECT_EQ(run.readData("SECT.NUM"), dosText({c.sectNum, " 0 "}));
        // Sections 1 to 5 are their own file digit; section 10 is the exception and has its own
        // test below.
        const std::string digit = std::to_string(c.section);
        EXPECT_EQ(run.readData("SECTIDX." + digit), kIndexFile);
        EXPECT_EQ(run.readData("SECTRES." + digit), kResultsFile);
        if (c.completion) {
            EXPECT_EQ(textAt(run.screen(), 12, 31, 19), "Test # 7 completed.");
            EXPECT_EQ(textAt(run.screen(), 14, 31, 21), "One moment, please...");
            // The test clock is compared before and after, so the pause is measured without the
            // test really waiting for it.
            EXPECT_GE(run.test.backend->now() - start, 1.5);  // long enough to read
        } else {
            // The length of 31 stops before the section number, so one text fits the rows for
            // sections 1, 3 and 5.
            EXPECT_EQ(textAt(run.screen(), 12, 23, 31), "Now saving data from: SECTION #");
        }
    }
}

TEST(SaveSectionResults, SectionTenUsesTheDigitZero) {
    EngineState run("", testing::endingSection(12, 3));
    fillResults(run);
    run.state.sectionNumber = 10;
    // With ten sections, section 10 is the last one, which is why the run goes to the menu. The
    // file name keeps a single digit, 0, while SECT.NUM holds the full number 11.
    run.state.parms.sectionCount = 10;
    EXPECT_EQ(save(run, proctor::keys::kEnter).program, "CHOOSER");
    EXPECT_EQ(run.readData("SECTRES.0"), kResultsFile);
    EXPECT_EQ(run.readData("SECT.NUM"), dosText({" 11 ", " 0 "}));
}

TEST(SaveSectionResults, FailedFileKeepsItsOldTextAndTheRetryWritesIt) {
    EngineState run("x", testing::endingSection(12, 3));
    fillResults(run);
    proctor::testing::writeFile(run.dataFile("SECT.NUM"), dosText({" 3 ", " 0 "}));
    const std::string oldIndex = dosText({"old index"});
    proctor::testing::writeFile(run.dataFile("SECTIDX.3"), oldIndex);
    // A directory under the file's name makes the write fail whatever rights the test runs with.
    std::filesystem::create_directory(run.dataFile("SECTRES.3"));
    run.recordScreensAtKeys();
    std::string indexAtBox, sectNumAtBox;
    // Runs when the key that answers the error box is taken. The two files are read first, to
    // catch what is on disk while the box is up; then the obstacle goes, so the retry can succeed.
    run.onKey = [&](size_t) {
        indexAtBox = run.readData("SECTIDX.3");
        sectNumAtBox = run.readData("SECT.NUM");
        std::filesystem::remove(run.dataFile("SECTRES.3"));
    };

    EXPECT_EQ(save(run, proctor::keys::kEnter).program, "EXAMRUN");

    // Exactly one box: a second would mean that the retry failed as well.
    ASSERT_EQ(run.screensAtKeys.size(), 1u);
    EXPECT_EQ(textAt(run.screensAtKeys[0], 15, 30, 14), " SYSTEM ERROR ");
    // The index is written, but none of the change shows until all of it
    // can: a kill while the box is up leaves the old files.
    EXPECT_EQ(indexAtBox, oldIndex);
    EXPECT_EQ(sectNumAtBox, dosText({" 3 ", " 0 "}));
    EXPECT_EQ(run.readData("SECTIDX.3"), kIndexFile);
    EXPECT_EQ(run.readData("SECTRES.3"), kResultsFile);
    EXPECT_EQ(run.readData("SECT.NUM"), dosText({" 4 ", " 0 "}));
}

// The answer history is one more file of the change: its failure is the
// same error box, and the retry writes it with the rest.
TEST(SaveSectionResults, FailedAnswerHistoryIsRetriedWithTheRest) {
    // The single "x" answers the one error box expected; the key that left the summary is passed
    // to save directly.
    EngineState run("x", testing::endingSection(12, 3));
    fillResults(run);
    proctor::testing::writeFile(run.dataFile("SECT.NUM"), dosText({" 3 ", " 0 "}));
    // The history is the file blocked this time, so SECT.NUM staying at 3 shows that the section
    // does not count as done before its answers are stored.
    std::filesystem::create_directory(run.dataFile("ANSWERS.3"));
    run.recordScreensAtKeys();
    std::string sectNumAtBox;
    run.onKey = [&](size_t) {
        sectNumAtBox = run.readData("SECT.NUM");
        std::filesystem::remove(run.dataFile("ANSWERS.3"));
    };

    EXPECT_EQ(save(run, proctor::keys::kEnter).program, "EXAMRUN");

    ASSERT_EQ(run.screensAtKeys.size(), 1u);
    EXPECT_EQ(textAt(run.screensAtKeys[0], 15, 30, 14), " SYSTEM ERROR ");
    EXPECT_EQ(sectNumAtBox, dosText({" 3 ", " 0 "}));
    EXPECT_EQ(run.readData("SECT.NUM"), dosText({" 4 ", " 0 "}));
    EXPECT_EQ(run.readData("SECTRES.3"), kResultsFile);
    EXPECT_EQ(proctor::parseAnswerHistoryText(run.readData("ANSWERS.3")).attempts.size(), 1u);
    // An obstacle in the way of the file is a write error to retry, not a damaged history to put
    // aside.
    EXPECT_FALSE(std::filesystem::exists(run.dataFile("ANSLOST.3")));
}

TEST(SaveSectionResults, DriveWithNoDiskAsksForOneAndWritesThere) {
    // The variable says which directory stands for drive B. Clearing it first makes the drive
    // empty even if the environment of the test run had set it.
    unsetenv("PROCTOR_DRIVE_B");
    EngineState run("x", testing::endingSection(12, 3));
    fillResults(run);
    run.state.parms.dataPathPrefix = "B:";
    run.recordScreensAtKeys();
    // The directory given to the drive is the run's own data directory, so readData finds the
    // files written through "B:".
    run.onKey = [&](size_t) { setenv("PROCTOR_DRIVE_B", run.dataDir.c_str(), 1); };

    const Outcome outcome = save(run, proctor::keys::kEnter);
    // Cleared before the checks, because a failed ASSERT leaves the test at once and would leave
    // the drive set for later tests.
    unsetenv("PROCTOR_DRIVE_B");

    EXPECT_EQ(outcome.program, "EXAMRUN");
    ASSERT_EQ(run.screensAtKeys.size(), 1u);
    EXPECT_EQ(textAt(run.screensAtKeys[0], 17, 3, 39), "Please insert a disk in the disk drive.");
    EXPECT_EQ(textAt(run.screensAtKeys[0], 18, 3, 26), "Press any key to continue.");
    EXPECT_EQ(run.readData("SECTIDX.3"), kIndexFile);
    EXPECT_EQ(run.readData("SECT.NUM"), dosText({" 4 ", " 0 "}));
}

TEST(SaveSectionResults, MissingMenuProgramIsReportedAfterTheFilesAreSaved) {
    // The first key tries the menu again and brings the same box back; Esc then ends the run,
    // which is why the outcome is End and not a hand-off.
    EngineState run("x <Esc>", testing::endingSection(12, 3), {}, {"CHOOSER"});
    fillResults(run);
    run.recordScreensAtKeys();

    const Outcome outcome = save(run, proctor::keys::kEsc);

    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    ASSERT_EQ(run.screensAtKeys.size(), 2u);  // the box again after the first key
    EXPECT_EQ(textAt(run.screensAtKeys[1], 17, 3, 20), "Wrong disk in drive.");
    // The saving was finished before the menu was tried, so the section counts as done although
    // nothing could be started.
    EXPECT_EQ(run.readData("SECT.NUM"), dosText({" 4 ", " 0 "}));
}

// A read-only data directory stands for a write-protected disk.
TEST(SaveSectionResults, WriteProtectedDiskAsksToRemoveTheTab) {
    const proctor::testing::PermissionBitsHonoured honoured;
    EngineState run("x", testing::endingSection(12, 3));
    fillResults(run);
    // Mode 0555 takes away the write right on the directory, and creating a file in it needs that
    // right.
    ASSERT_EQ(chmod(run.dataDir.c_str(), 0555), 0);
    // Permission bits do not bind the superuser, so the test first makes sure that the directory
    // really refuses a new file.
    ASSERT_FALSE(proctor::testing::canCreateFileIn(run.dataDir));
    run.recordScreensAtKeys();
    // Giving the write right back stands for removing the tab; it happens as the key is taken, in
    // time for the retry.
    run.onKey = [&](size_t) { chmod(run.dataDir.c_str(), 0755); };

    const Outcome outcome = save(run, proctor::keys::kEnter);

    EXPECT_EQ(outcome.program, "EXAMRUN");
    ASSERT_EQ(run.screensAtKeys.size(), 1u);
    EXPECT_EQ(textAt(run.screensAtKeys[0], 17, 3, 50),
              "Disk is write-protected. Remove write-protect tab.");
    EXPECT_EQ(textAt(run.screensAtKeys[0], 18, 3, 28), "Press any key to continue...");
    EXPECT_EQ(run.readData("SECTIDX.3"), kIndexFile);
    EXPECT_EQ(run.readData("SECTRES.3"), kResultsFile);
}

}  // namespace
}  // namespace examrun
