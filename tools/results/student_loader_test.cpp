// SPDX-License-Identifier: MIT
#include "tools/results/student_loader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "common/parms.h"
#include "console/change_set.h"
#include "reports/common/percentages.h"
#include "reports/common/results_loader.h"
#include "tests/support/test_files.h"
#include "tools/results/class_fixture.h"
#include "tools/results/working_directory.h"

namespace results {
namespace {

using proctor::testing::readFile;
using proctor::testing::writeFile;
using testing::smallClass;

// Keeps the order the section lists its missed items in, so a test that compares the result checks
// the order as well as the numbers.
std::vector<int> missedNumbers(const SectionResult& section) {
    std::vector<int> numbers;
    for (const MissedItem& item : section.missed) numbers.push_back(item.number);
    return numbers;
}

// Section 1 is the one Ada has taken. Its figures are checked against each other as well as one by
// one: 14 items less 1 omitted are 13 attempted, and 13 less 4 wrong are 9 correct.
TEST(StudentLoader, SectionTakenGivesTheEnginesFiguresTopicsAndMissedStems) {
    const StudentResults ada = loadStudent(smallClass().ada, "Ada");
    EXPECT_TRUE(ada.problems.empty());
    EXPECT_EQ(ada.packageTitle, "Quillmoor General Aptitude Practice Test");
    // An ASSERT, because the lines below index the sections: a shorter vector must end the test
    // here rather than be read past its end.
    ASSERT_EQ(ada.sections.size(), 3u);

    const SectionResult& s1 = ada.sections[0];
    EXPECT_EQ(s1.name, "Math");
    EXPECT_EQ(s1.title, "Number and Algebra");
    EXPECT_EQ(s1.items, 14);
    EXPECT_EQ(s1.status, SectionStatus::Complete);
    // The figures are optional, and the checks after this one dereference them.
    ASSERT_TRUE(s1.figures);
    // 14 items, 1 omitted, 4 wrong; 50 seconds over 13 answers.
    EXPECT_EQ(s1.figures->attempted, 13);
    EXPECT_EQ(s1.figures->correct, 9);
    // 9 of the 13 attempted is 69.2, given as 69; the omitted item does not enter this percentage.
    EXPECT_EQ(s1.figures->percent, 69);
    EXPECT_EQ(averageTime(*s1.figures), "0:05");
    EXPECT_EQ(s1.figures->mode, "Test");

    ASSERT_EQ(s1.topics.size(), 5u);
    // CATNAMES' code page 437 é comes out as UTF-8.
    EXPECT_EQ(s1.topics[0].name,
              "Fractions & D\xC3\xA9"
              "cimals <1>");
    // Each row is category, items, missed, percent correct. The items add up to 14 and the missed
    // to 5, which is the 4 wrong and the 1 omitted. Category 4 has 1 right of 3, hence 33.
    const std::vector<std::array<int, 4>> topics = {
        {1, 3, 1, 67}, {2, 3, 1, 67}, {3, 3, 0, 100}, {4, 3, 2, 33}, {5, 2, 1, 50}};
    for (size_t i = 0; i < topics.size(); ++i) {
        const TopicResult& t = s1.topics[i];
        EXPECT_EQ((std::array<int, 4>{t.category, t.items, t.missed, t.percentCorrect}), topics[i])
            << "topic " << i + 1;
    }

    // Five numbers where four answers were wrong: the omitted item is listed as missed too.
    EXPECT_EQ(missedNumbers(s1), (std::vector<int>{2, 5, 9, 11, 13}));
    EXPECT_EQ(s1.missed[0].stem, "What is the value of the expression below?");
    EXPECT_EQ(s1.missed[2].stem, "Which expression is equal to (2x^3)^2 \xC2\xB7 x^4 ?");
    // The question's own sentence, not the first line of the story before it.
    EXPECT_EQ(s1.missed[1].stem, "How many girls are in the class?");
    // A long question is cut to its first 73 characters and "..." is added, 76 in all.
    EXPECT_EQ(s1.missed[4].stem,
              "If both pipes are opened together on the empty tank, how long does it tak...");
    // The score is over every item, rounded: 9 of 14, where the summary's
    // 69 % is of the 13 attempted.
    EXPECT_EQ(s1.correct, 9);
    EXPECT_EQ(s1.score, 64);

    // These are indexes from 0, so sections 2 and 3. A section not taken keeps its place in the
    // vector but has neither figures nor topics.
    for (int s : {1, 2}) {
        EXPECT_EQ(ada.sections[s].status, SectionStatus::NotTaken);
        EXPECT_FALSE(ada.sections[s].figures);
        EXPECT_TRUE(ada.sections[s].topics.empty());
    }
    // With the other two sections not taken, the student's topics are just the five of section 1.
    EXPECT_EQ(ada.topics.size(), 5u);
}

// A section without results is a status, not an error: all three sections are still listed, the
// problems stay empty, and no topic is made up from blank records.
TEST(StudentLoader, NothingTakenIsNotAProblem) {
    const StudentResults ben = loadStudent(smallClass().ben, "Ben");
    EXPECT_TRUE(ben.problems.empty());
    ASSERT_EQ(ben.sections.size(), 3u);
    for (const SectionResult& s : ben.sections) {
        EXPECT_EQ(s.status, SectionStatus::NotTaken) << "section " << s.number;
        EXPECT_TRUE(s.missed.empty());  // the sample's erased lists hold zeros
    }
    EXPECT_TRUE(ben.topics.empty());
}

// The problem carries the section number and the file's name. The two other sections keep the
// status they would have had without the damage.
TEST(StudentLoader, ShortResultsFileDamagesOnlyItsSection) {
    const StudentResults cy = loadStudent(smallClass().cy, "Cy");
    ASSERT_EQ(cy.problems.size(), 1u);
    EXPECT_EQ(cy.problems[0].section, 1);
    EXPECT_EQ(cy.problems[0].message, "SECTRES.1: error 62 (input past end of file)");
    EXPECT_EQ(cy.sections[0].status, SectionStatus::Damaged);
    // The index could be read, but its figures are withheld all the same, because the results file
    // that goes with it could not be.
    EXPECT_FALSE(cy.sections[0].figures);
    EXPECT_EQ(cy.sections[0].title, "Number and Algebra");  // its index is sound
    EXPECT_EQ(cy.sections[1].status, SectionStatus::NotTaken);
    EXPECT_EQ(cy.sections[2].status, SectionStatus::NotTaken);
}

// Line `index` (from 0) of a DOS file becomes `text`.
void replaceLine(const std::string& path, size_t index, const std::string& text) {
    // The file must hold at least `index` line ends: the searches are not checked, and npos + 2
    // would wrap round to 1. Only the text before the line end is replaced, so the new text may
    // have another length and the later lines keep their numbers.
    std::string bytes = readFile(path);
    size_t start = 0;
    // Each step moves past one CR LF. For index 2, two steps leave `start` at the first byte of
    // the third line.
    for (size_t i = 0; i < index; ++i) start = bytes.find("\r\n", start) + 2;
    bytes.replace(start, bytes.find("\r\n", start) - start, text);
    writeFile(path, bytes);
}

// Each case spoils one file of a copy of Ada's directory.
struct DamageCase {
    // Shown by SCOPED_TRACE when a check of the case fails.
    const char* name;
    // Gets the path of the fresh copy and may change it freely; the shared class directory must
    // stay as it is for the other tests.
    std::function<void(const std::string& dir)> spoil;
    // Above 0 the section the problem belongs to, 0 for a problem of the student as a whole, -1
    // when no problem is expected at all.
    int problemSection;
    const char* problem;     // the start of the one problem's message
    SectionStatus section1;  // what section 1 becomes
    // How many sections the result must list. With 0 the checks end there, as there is no section
    // left to look at.
    size_t sections;
};

const DamageCase kDamage[] = {
    {"results file missing",
     [](const std::string& d) { std::filesystem::remove(d + "/SECTRES.3"); }, 3,
     "SECTRES.3: error 53 (file not found)", SectionStatus::Complete, 3},
    {"a FIFO as the results file: refused, never waited on",
     [](const std::string& d) {
         // The regular file has to go first, since mkfifo fails on a name that exists. The ASSERT
         // leaves only this lambda, not the test that calls it.
         std::filesystem::remove(d + "/SECTRES.1");
         ASSERT_EQ(::mkfifo((d + "/SECTRES.1").c_str(), 0600), 0);
     },
     1, "SECTRES.1: error 75 (path/file access error): SECTRES.1 is not a regular file",
     SectionStatus::Damaged, 3},
    {"a link out of the student's folder: another student's results are never shown",
     [](const std::string& d) {
         // The results move to the parent directory and stay readable through the link, whose
         // target is resolved from the folder the link lies in. So the refusal is for where the
         // link leads, not for a missing file.
         std::filesystem::rename(d + "/SECTRES.1", d + "/../elsewhere");
         std::filesystem::create_symlink("../elsewhere", d + "/SECTRES.1");
     },
     1, "SECTRES.1: error 75 (path/file access error): SECTRES.1 is a link that leads out",
     SectionStatus::Damaged, 3},
    {"more correct than items",
     [](const std::string& d) {
         // Only the first line changes, to 7 correct of 3 items; the line end and all that follows
         // stay as they were.
         std::string text = readFile(d + "/SECTRES.1");
         text.replace(0, text.find("\r\n"), " 7 , 3 ");
         writeFile(d + "/SECTRES.1", text);
     },
     1, "SECTRES.1: category 1 records 7 correct of 3 items", SectionStatus::Damaged, 3},
    {"section data missing: the stems are lost, the figures stay",
     [](const std::string& d) { std::filesystem::remove(d + "/SECTDAT.1"); }, 1,
     "SECTDAT.1: error 53 (file not found)", SectionStatus::Complete, 3},
    {"index missing", [](const std::string& d) { std::filesystem::remove(d + "/SECTIDX.1"); }, 1,
     "SECTIDX.1: error 53 (file not found)", SectionStatus::Damaged, 3},
    {"average minutes beyond 16 bits",
     [](const std::string& d) { replaceLine(d + "/SECTIDX.1", 5, " 99999 "); }, 1,
     "SECTIDX.1: error 6 (overflow)", SectionStatus::Damaged, 3},
    {"SECT.NUM not a number",
     [](const std::string& d) { writeFile(d + "/SECT.NUM", "zz\r\n 0 \r\n"); }, 0,
     "SECT.NUM: holds \"zz\", not the number of a section", SectionStatus::Damaged, 3},
    {"SECT.NUM past the last section",
     [](const std::string& d) { writeFile(d + "/SECT.NUM", " 9 \r\n 0 \r\n"); }, 0,
     "SECT.NUM: holds \"9\", not the number of a section", SectionStatus::Damaged, 3},
    {"percent beyond 100", [](const std::string& d) { replaceLine(d + "/SECTIDX.1", 4, " 250"); },
     1, "SECTIDX.1: records 250 percent correct", SectionStatus::Damaged, 3},
    {"percent below 0", [](const std::string& d) { replaceLine(d + "/SECTIDX.1", 4, "-40"); }, 1,
     "SECTIDX.1: records -40 percent correct", SectionStatus::Damaged, 3},
    {"more attempted than items",
     [](const std::string& d) { replaceLine(d + "/SECTIDX.1", 2, " 40"); }, 1,
     "SECTIDX.1: records 9 correct of 40 attempted, 14 items", SectionStatus::Damaged, 3},
    {"a topic of 3000 items",
     [](const std::string& d) { replaceLine(d + "/SECTRES.1", 0, " 3000 , 3000 "); }, 1,
     "SECTRES.1: its topics count 3007 correct of 3011 items, SECTIDX.1 9 correct",
     SectionStatus::Damaged, 3},
    {"a missed item beyond the section",
     [](const std::string& d) { replaceLine(d + "/SECTRES.1", 11, " 99 "); }, 1,
     "SECTRES.1: missed item 99 is not an item of the section", SectionStatus::Damaged, 3},
    {"a missed item below 1",
     [](const std::string& d) { replaceLine(d + "/SECTRES.1", 11, "-3 "); }, 1,
     "SECTRES.1: missed item -3 is not an item of the section", SectionStatus::Damaged, 3},
    {"a missed item twice", [](const std::string& d) { replaceLine(d + "/SECTRES.1", 12, " 2 "); },
     1, "SECTRES.1: missed item 2 is listed out of order or twice", SectionStatus::Damaged, 3},
    {"the missed list cut at a line end",
     [](const std::string& d) {
         // The cut falls just before the entry for item 9, so the file still ends in a whole line
         // and lists only 2 and 5. Nothing in its form shows the loss; the count does, since 9
         // right of 14 calls for 5 missed items.
         const std::string text = readFile(d + "/SECTRES.1");
         writeFile(d + "/SECTRES.1", text.substr(0, text.find(" 9 \r\n")));
     },
     1, "SECTRES.1: lists 2 missed items where SECTIDX.1 records 9 of 14 right",
     SectionStatus::Damaged, 3},
    {"left early: SECT.NUM still names section 1",
     [](const std::string& d) { writeFile(d + "/SECT.NUM", " 1 \r\n 0 \r\n"); }, -1, "",
     SectionStatus::Incomplete, 3},
    {"no CATNAMES: the topics go by number",
     [](const std::string& d) { std::filesystem::remove(d + "/CATNAMES"); }, 0,
     "CATNAMES: error 53 (file not found)", SectionStatus::Complete, 3},
    {"no PARMS.TXT: nothing else can be found",
     [](const std::string& d) { std::filesystem::remove(d + "/PARMS.TXT"); }, 0,
     "PARMS.TXT: error 53 (file not found)", SectionStatus::NotTaken, 0},
};

// Every case works on its own copy of Ada's directory, so the damage does not add up and the order
// of the table does not matter.
TEST(StudentLoader, EachSpoiltFileIsReportedAndTheRestRead) {
    for (const DamageCase& c : kDamage) {
        SCOPED_TRACE(c.name);
        const std::string dir = proctor::testing::makeTempDir(false) + "/ada";
        testing::copyStudent(smallClass().ada, dir);
        // The spoiling must come after the copy and before the reading, as it edits the copied
        // files in place.
        c.spoil(dir);
        const StudentResults ada = loadStudent(dir, "Ada");
        // A negative section marks a case that is odd but valid, so even one problem would be
        // wrong.
        if (c.problemSection < 0) {
            EXPECT_TRUE(ada.problems.empty());
        } else {
            // Exactly one: a single spoilt file must not bring further problems after it. Being an
            // ASSERT, a wrong count ends the whole test, including the cases still to come.
            ASSERT_EQ(ada.problems.size(), 1u);
            EXPECT_EQ(ada.problems[0].section, c.problemSection);
            // rfind from position 0 can match only at the start, so this tests for a prefix; the
            // whole message is printed if it fails.
            EXPECT_EQ(ada.problems[0].message.rfind(c.problem, 0), 0u) << ada.problems[0].message;
        }
        ASSERT_EQ(ada.sections.size(), c.sections);
        // Without PARMS.TXT there are no sections, and the indexing below would run past the end
        // of an empty vector.
        if (c.sections == 0) continue;
        EXPECT_EQ(ada.sections[0].status, c.section1);
        // Whatever happened to section 1 or to the shared files, section 2 is still read as not
        // taken.
        EXPECT_EQ(ada.sections[1].status, SectionStatus::NotTaken);
        // A damaged section enters no figure.
        if (c.section1 == SectionStatus::Damaged) {
            // Score, figures and missed items all go. As section 1 is the only one taken, the
            // student's topics are then empty too.
            EXPECT_FALSE(ada.sections[0].score);
            EXPECT_FALSE(ada.sections[0].figures);
            EXPECT_TRUE(ada.sections[0].missed.empty());
            EXPECT_TRUE(ada.topics.empty());
        }
    }
}

// A save killed after its journal was in place: the results are read as
// the save left them once finished, not the files of before it.
TEST(StudentLoader, AChangeLeftHalfMadeIsFinishedBeforeTheResultsAreRead) {
    const std::string dir = proctor::testing::makeTempDir(false) + "/ben";
    testing::copyStudent(smallClass().ben, dir);
    // The child exits at once and is waited for, which gives the number of a process that has
    // ended. The temporaries below carry it in their names, as those of a killed save would.
    const pid_t dead = fork();
    // _exit, not exit: the child must not run the test program's exit handlers or write out its
    // copied output buffers a second time.
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string journal = "PROCTOR CHANGE 1\n";
    // Ada's files stand in for the new contents, under temporary names beside Ben's old ones. With
    // process 4711 the first journal line would be ".~SECTIDX.1.4711.0", a tab and "SECTIDX.1".
    for (const std::string name : {"SECTIDX.1", "SECTRES.1", "SECT.NUM"}) {
        const std::string temporary = ".~" + name + "." + std::to_string(dead) + ".0";
        std::filesystem::copy_file(smallClass().ada + "/" + name, dir + "/" + temporary);
        journal += temporary + "\t" + name + "\n";
    }
    // Written last, once every temporary it names exists. The number after END matches the three
    // entries above it.
    proctor::testing::writeFile(dir + "/" + proctor::kJournalName, journal + "END 3\n");

    // An ordinary load: the caller does nothing special to have the change finished first.
    const StudentResults ben = loadStudent(dir, "Ben");
    EXPECT_TRUE(ben.problems.empty());
    ASSERT_EQ(ben.sections.size(), 3u);
    // Ben had taken nothing, so a complete section 1 with 9 correct can only come from Ada's
    // files, put in place by the load.
    EXPECT_EQ(ben.sections[0].status, SectionStatus::Complete);
    ASSERT_TRUE(ben.sections[0].figures);
    EXPECT_EQ(ben.sections[0].figures->correct, 9);
    // The finished journal is gone, so a later reading finds no change to finish.
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + proctor::kJournalName));
}

// The folder is listed before its first file is read; a change finished
// after that may bring a file the listing never held, and it is read.
TEST(StudentLoader, AFileThatFinishingAChangeBringsIsRead) {
    const std::string dir = proctor::testing::makeTempDir(false) + "/ben";
    testing::copyStudent(smallClass().ben, dir);
    // The test rests on this: had Ben's folder held ANSWERS.1 already, the listing would name it
    // and the case would not arise.
    ASSERT_FALSE(std::filesystem::exists(dir + "/ANSWERS.1"));
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    std::string journal = "PROCTOR CHANGE 1\n";
    // As in the test before, with ANSWERS.1 as a fourth entry and END 4 to match.
    for (const std::string name : {"SECTIDX.1", "SECTRES.1", "SECT.NUM", "ANSWERS.1"}) {
        const std::string temporary = ".~" + name + "." + std::to_string(dead) + ".0";
        std::filesystem::copy_file(smallClass().ada + "/" + name, dir + "/" + temporary);
        journal += temporary + "\t" + name + "\n";
    }
    proctor::testing::writeFile(dir + "/" + proctor::kJournalName, journal + "END 4\n");

    // Read ahead too, as a class is: what was read before the change is
    // finished is not what the results are read from.
    FolderSnapshot ahead;
    // Must run after the journal is written and before the load, so that the snapshot holds Ben's
    // old SECTRES.1 and SECT.NUM while the change is still pending.
    snapshotFolder(AT_FDCWD, dir,
                   {{"PARMS.TXT", 1 << 20}, {"SECTRES.1", 1 << 20}, {"SECT.NUM", 1 << 20}}, ahead);
    // Makes sure there is a listing that lacks ANSWERS.1; without one the load below would not
    // show what the test is about.
    ASSERT_TRUE(ahead.listed);
    // No cache and no start directory: both are given their default values only to reach the last
    // parameter.
    const StudentResults ben = loadStudent(dir, "Ben", nullptr, -1, ahead);
    EXPECT_TRUE(ben.problems.empty());
    // The one history is of section 1, the section whose ANSWERS file the change brought in.
    ASSERT_EQ(ben.histories.size(), 1u);
    EXPECT_EQ(ben.histories[0].section, 1);
    EXPECT_EQ(ben.sections[0].status, SectionStatus::Complete);
}

// Left early: the items never shown count as missed in the results file,
// so the section has its score but gives no topic figures.
TEST(StudentLoader, IncompleteSectionIsScoredButKeptOutOfTheTopics) {
    const std::string dir = proctor::testing::makeTempDir(false) + "/ada";
    testing::copyStudent(smallClass().ada, dir);
    // Naming section 1 here is the only difference from Ada's complete results, and it alone turns
    // the status to incomplete.
    writeFile(dir + "/SECT.NUM", " 1 \r\n 0 \r\n");
    const StudentResults ada = loadStudent(dir, "Ada");
    EXPECT_EQ(ada.sections[0].status, SectionStatus::Incomplete);
    // The same 9 of 14 as when the section is complete. The missed list stays as well, with all
    // five items.
    EXPECT_EQ(ada.sections[0].score, 64);
    EXPECT_TRUE(ada.sections[0].topics.empty());
    EXPECT_TRUE(ada.topics.empty());
    EXPECT_EQ(ada.sections[0].missed.size(), 5u);
}

// A test without topics (an Aiken import): no category records, so the
// results file's list is what tells a taken section from one never taken.
TEST(StudentLoader, TestWithoutTopicsIsScoredFromItsIndex) {
    const std::string dir = proctor::testing::makeTempDir(false) + "/ada";
    testing::copyStudent(smallClass().ada, dir);
    replaceLine(dir + "/PARMS.TXT", 9, "0");
    for (const char* name : {"SECTRES.1", "SECTRES.2", "SECTRES.3"}) {
        const std::string text = readFile(dir + "/" + name);
        // Keeps the file from the first "$" at a line end onwards, dropping the category records
        // before it. The mark must be there: substr throws when given npos.
        writeFile(dir + "/" + name, text.substr(text.find("$\r\n")));
    }
    const StudentResults ada = loadStudent(dir, "Ada");
    // The message after << is evaluated only when the check fails, and then problems[0] exists.
    EXPECT_TRUE(ada.problems.empty()) << ada.problems[0].message;
    const SectionResult& s1 = ada.sections[0];
    EXPECT_EQ(s1.status, SectionStatus::Complete);
    EXPECT_EQ(s1.score, 64);
    EXPECT_EQ(missedNumbers(s1), (std::vector<int>{2, 5, 9, 11, 13}));
    EXPECT_TRUE(s1.topics.empty());
    // With no records to go by, sections 2 and 3 must still not pass for sections taken without a
    // mistake.
    EXPECT_EQ(ada.sections[1].status, SectionStatus::NotTaken);
    EXPECT_EQ(ada.sections[2].status, SectionStatus::NotTaken);
}

TEST(QuestionSentence, TheQuestionNotTheMaterialsName) {
    struct Case {
        std::vector<std::string> stem;
        std::string question;
    };
    // The second case shows the joining: the reference and the blank line are skipped, and a
    // question running over two lines comes out as one with a space between. A stem that is only a
    // reference gives an empty string. In the last, 16 characters and 57 of the x make the 73 that
    // are kept before "...".
    const Case cases[] = {
        {{"Passage 1", "", "Which of the following best states the main idea of the passage?"},
         "Which of the following best states the main idea of the passage?"},
        {{"Refer to the bookshop table.", "", "How many more fiction books did the shop sell in",
          "April than in February?"},
         "How many more fiction books did the shop sell in April than in February?"},
        {{"Passages 2 and 3"}, ""},
        // No question: the first line that is not a reference.
        {{"Graph/Table 4", "Complete the sentence below.", "The river rises ____."},
         "Complete the sentence below."},
        {{"A long question " + std::string(80, 'x') + "?"},
         "A long question " + std::string(57, 'x') + "..."},
    };
    for (const Case& c : cases) EXPECT_EQ(questionSentence(c.stem), c.question);
}

TEST(StudentLoader, LostSectionDataKeepsTheMissedNumbersWithoutStems) {
    const std::string dir = proctor::testing::makeTempDir(false) + "/ada";
    testing::copyStudent(smallClass().ada, dir);
    // Two files are lost at once, and each costs only its own texts: SECTDAT.1 the stems, CATNAMES
    // the topic names.
    std::filesystem::remove(dir + "/SECTDAT.1");
    std::filesystem::remove(dir + "/CATNAMES");
    const StudentResults ada = loadStudent(dir, "Ada");
    EXPECT_EQ(missedNumbers(ada.sections[0]), (std::vector<int>{2, 5, 9, 11, 13}));
    // The item stays in the list with an empty stem, so its number is not lost with its text.
    EXPECT_EQ(ada.sections[0].missed[0].stem, "");
    // A topic without a name is called by its category number.
    EXPECT_EQ(ada.sections[0].topics[0].name, "Category 1");
}

TEST(StudentLoader, MissingDirectoryIsAProblemOfTheStudent) {
    const StudentResults nobody = loadStudent(smallClass().root + "/nobody", "Nobody");
    ASSERT_EQ(nobody.problems.size(), 1u);
    // Searched for anywhere in the message, because the path before "nobody" depends on where the
    // class was made.
    EXPECT_NE(nobody.problems[0].message.find("nobody: No such file or directory"),
              std::string::npos)
        << nobody.problems[0].message;
    EXPECT_TRUE(nobody.sections.empty());
}

TEST(ClassTopics, PooledOverStudentsWeakestFirstTiesInCategoryOrder) {
    // Each topic is category, name, items, missed, percent correct, and the two lists overlap only
    // in category 2.
    StudentResults a;
    a.topics = {{1, "one", 4, 2, 50}, {2, "two", 2, 0, 100}, {3, "three", 3, 3, 0}};
    StudentResults b;
    b.topics = {{2, "two (b)", 2, 2, 0}, {4, "four", 2, 1, 50}};
    const std::vector<TopicResult> topics = classTopics({a, b});
    std::vector<std::pair<int, int>> order;
    for (const TopicResult& t : topics) order.emplace_back(t.category, t.percentCorrect);
    // Topic 2 pools 2 of 4; it ties with 1 and 4 and keeps its place between them.
    EXPECT_EQ(order, (std::vector<std::pair<int, int>>{{3, 0}, {1, 50}, {2, 50}, {4, 50}}));
    // The two students give category 2 different names; the one met first, from `a`, is kept.
    EXPECT_EQ(topics[2].name, "two");
}

}  // namespace
}  // namespace results

namespace results {
namespace {

// A class made by the real programs: every complete section's score, topic
// counts and missed items are what the report programs' own loader gives
// (TALLY's section percentage, ERRATA's list, BARCHART's sums).
TEST(StudentLoader, ThirtyStudentsAgreeWithTheReportPrograms) {
    const testing::ThirtyStudents& thirty = testing::classOfThirty();
    int complete = 0;
    int incomplete = 0;
    int tutor = 0;
    for (const std::string& name : thirty.names) {
        SCOPED_TRACE(name);
        const std::string dir = thirty.root + "/" + name;
        const StudentResults student = loadStudent(dir, name);
        EXPECT_TRUE(student.problems.empty()) << student.problems[0].message;
        proctor::ResultsTable table;
        {
            // readInstallationParameters takes no path, so the package's own loader has to run
            // inside the student's directory. The block limits that to the two calls, and `table`
            // is declared outside it to outlive it.
            WorkingDirectory inside(dir);
            table = proctor::loadResults(proctor::readInstallationParameters(), {});
        }
        for (const SectionResult& s : student.sections) {
            if (s.status == SectionStatus::Incomplete) {
                ++incomplete;
                EXPECT_TRUE(s.topics.empty());
            }
            // Only complete sections are compared; those not taken and those left early are passed
            // over.
            if (s.status != SectionStatus::Complete) continue;
            ++complete;
            // Adds 1 or 0. The figures are optional, so they are tested before the mode is read.
            tutor += s.figures && s.figures->mode == "Tutor";
            const int n = s.number;
            EXPECT_EQ(s.score,
                      proctor::roundedPercent(table.sectionCorrect[n], table.sectionItems[n]));
            std::vector<int> listed;
            // The table has a fixed number of places, counted from 1, and 0 marks an unused one.
            // Skipping the zeros leaves the list in the table's order, to be compared with the
            // loader's.
            for (int k = 1; k <= proctor::ResultsTable::kMaxMissed; ++k)
                if (table.missed[n][k] != 0) listed.push_back(table.missed[n][k]);
            EXPECT_EQ(missedNumbers(s), listed);
            for (const TopicResult& t : s.topics) {
                EXPECT_EQ(t.items, table.items[n][t.category]);
                // The table counts correct answers where a topic counts missed ones, hence the
                // subtraction.
                EXPECT_EQ(t.items - t.missed, table.correct[n][t.category]);
            }
        }
    }
    // The class holds what a real one does: quitters and Tutor mode.
    EXPECT_GE(complete, 30);
    // Without these lower bounds the loop could pass having compared little or nothing.
    EXPECT_GE(incomplete, 3);
    EXPECT_GE(tutor, 3);
}

}  // namespace
}  // namespace results
