// SPDX-License-Identifier: MIT
// The built proctor command as a user runs it: laying out tests, running
// one headless through the real programs, and the exec into an installed
// layout.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "console/session_lock.h"
#include "tests/support/child_process.h"
#include "tests/support/test_files.h"

namespace {
namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// Runs the built binaries as child processes and judges them by exit status, printed text and the
// files they leave. The fixture gives each test a working directory and the bytes of the built
// sample; a typical test lays out `t` there with `proctor new`, changes or runs it, and compares
// the result with that sample. Children start in the working directory, so relative names in
// arguments and messages resolve there. Messages are often compared whole, so a change of wording
// in the tools has to be made here too.
const fs::path kBinDir = PROCTOR_BIN;
const fs::path kSourceDir = PROCTOR_SOURCE;

using Ran = proctor::testing::ChildRun;

// Runs `program` with `args` in `cwd`, with `env` added to the environment.
Ran run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
        const std::vector<std::string>& env = {}) {
    return proctor::testing::runChild(program, args, cwd, {env});
}

Ran proctor(const std::vector<std::string>& args, const fs::path& cwd,
            const std::vector<std::string>& env = {}) {
    return run(kBinDir / "proctor", args, cwd, env);
}

// Every file of `dir` and its bytes, hidden files aside.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
    // Keyed by file name, so two directories compare equal whatever order the file system lists
    // them in. Only the top level is read.
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".")) files[name] = readFile(e.path().string());
    }
    return files;
}

// GoogleTest builds a new fixture object for each test and calls SetUp first, so a change one test
// makes to `work` or `sample` does not reach the next through these members.
class ProctorProcessTest : public ::testing::Test {
  protected:
    void SetUp() override {
        work = proctor::testing::makeTempDir(false);
        // Read from the build's own sample folder, so the expectations follow the sample when its
        // files change.
        sample = filesOf(kBinDir / ".." / "sample-data");
    }
    fs::path work;
    std::map<std::string, std::string> sample;
};

TEST_F(ProctorProcessTest, NewLaysOutTheSampleAndRefusesToLayItOverATest) {
    const Ran made = proctor({"new", "t"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // The count comes from the sample read in SetUp, so adding a file to the sample does not break
    // this line.
    EXPECT_EQ(made.out, "Laid out a test in t (" + std::to_string(sample.size()) +
                            " files). Run it with: proctor t\n");
    EXPECT_EQ(filesOf(work / "t"), sample);

    // An edit that differs from the sample tells the two outcomes apart: the refused run must
    // leave \"2\" in place, and the --force run below must bring back the sample's bytes.
    writeFile((work / "t/SECT.NUM").string(), "2\r\n");
    const Ran again = proctor({"new", "t"}, work);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "proctor: t already holds a test (PARMS.TXT); --force lays the new one "
              "over it, results and all\n");
    EXPECT_EQ(readFile((work / "t/SECT.NUM").string()), "2\r\n");

    ASSERT_EQ(proctor({"new", "--force", "t"}, work).status, 0);
    EXPECT_EQ(filesOf(work / "t"), sample);
}

// Laying a test over one writes only files: a pipe where a file of the test
// goes is refused and left as it was, never replaced.
TEST_F(ProctorProcessTest, NewOverATestRefusesWhatIsNotAFile) {
    ASSERT_EQ(proctor({"new", "t"}, work).status, 0);
    const fs::path logo = work / "t/LOGO";
    fs::remove(logo);
    // The pipe takes the name of a file that the layout has to write, so --force meets it on the
    // way.
    ASSERT_EQ(mkfifo(logo.c_str(), 0600), 0);
    const Ran over = proctor({"new", "--force", "t"}, work);
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("t/LOGO: cannot write: it is not a file"), std::string::npos)
        << over.err;
    struct stat st;
    // lstat looks at the entry itself without opening it. Reading the directory with filesOf would
    // block here, because opening a pipe for reading waits for a writer.
    ASSERT_EQ(lstat(logo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProctorProcessTest, NewFromASourceFolderPacksWhatTheBuildPacks) {
    // The source path is given in full because the child starts in the temporary directory, not in
    // the source tree.
    const Ran made = proctor({"new", "t", "--from", (kSourceDir / "sample/src").string()}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // Equal names and equal bytes: packing the sample's sources at run time must give just what
    // the build put in its sample folder.
    EXPECT_EQ(filesOf(work / "t"), sample);
}

TEST_F(ProctorProcessTest, NewFromItemFilesPassesTheEncodingOnToTheImport) {
    // The literal is split after \xF3 because a hex escape takes in every hex digit that follows,
    // and the \"d\" of the next piece would become part of it. Byte 0xA3 is U+0141 in ISO-8859-2
    // but the pound sign in ISO-8859-1, so a wrong or ignored encoding shows.
    writeFile((work / "q.aiken").string(),
              "\xA3\xF3"
              "d\xBC?\nA. tak\nB. nie\nANSWER: A\n");
    const Ran made = proctor({"new", "t", "--from", "q.aiken", "--encoding", "ISO-8859-2"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // The import reports the letter it replaced. It can name U+0141 only if it decoded the file
    // with the encoding given on proctor's command line.
    EXPECT_NE(made.err.find("\u0141 \u2192 L"), std::string::npos) << made.err;
    const Ran wrong = proctor({"new", "u", "--from", "q.aiken", "--encoding", "NO-SUCH"}, work);
    EXPECT_EQ(wrong.status, 1);
    EXPECT_NE(wrong.err.find("\"NO-SUCH\" is not an encoding iconv knows"), std::string::npos)
        << wrong.err;
    // The failing run aims at a new name, `u`, because `t` exists from the run before and could
    // not show that nothing was made.
    EXPECT_FALSE(fs::exists(work / "u"));
}

TEST_F(ProctorProcessTest, NewFromBadSourcesWritesNothing) {
    // The folder starts with a broken item file and no PARMS.TXT. The first run must still name
    // the line at fault in the items, so the lack of PARMS.TXT does not hide it.
    fs::create_directories(work / "src");
    writeFile((work / "src/section1.items").string(), "not an item\n");
    const Ran noParms = proctor({"new", "t", "--from", "src"}, work);
    EXPECT_EQ(noParms.status, 1);
    EXPECT_NE(noParms.err.find("src/section1.items:1:"), std::string::npos) << noParms.err;
    // The last line printed must be the one that says the target was left alone, after the details
    // of what went wrong.
    EXPECT_TRUE(noParms.err.ends_with("proctor: nothing was written to t\n")) << noParms.err;

    // With PARMS.TXT present the same item error has to come up again, now as the remaining
    // obstacle.
    fs::copy_file(kSourceDir / "sample/src/PARMS.TXT", work / "src/PARMS.TXT");
    const Ran badItems = proctor({"new", "t", "--from", "src"}, work);
    EXPECT_EQ(badItems.status, 1);
    EXPECT_NE(badItems.err.find("src/section1.items:1:"), std::string::npos) << badItems.err;
    // One check covers both runs above, since neither may leave a directory behind.
    EXPECT_FALSE(fs::exists(work / "t"));

    const Ran missing = proctor({"new", "t", "--from", "a.txt", "b.txt"}, work);
    EXPECT_EQ(missing.status, 1);
    // Neither file exists, yet the whole message names just the first, and the run ends there.
    EXPECT_EQ(missing.err, "proctor: a.txt: no such file\nproctor: nothing was written to t\n");
}

// A question bank becomes a test though one explanation is longer than its
// window, and what is said names the teacher's file, never the folder the
// import worked in.
TEST_F(ProctorProcessTest, NewFromAQuestionBankFitsItsItemsAndSaysItOnce) {
    std::string feedback;
    // Thirty short sentences make an explanation of 531 characters, with many sentence ends at
    // which the import can cut it.
    for (int i = 1; i <= 30; ++i) feedback += "Reason number " + std::to_string(i) + ". ";
    std::string bank = "Why? {=because #" + feedback + "~no}\n\n";
    // One question above and 449 here make 450 items with two choices each. Of those 900 choices a
    // single one has an explanation, which gives the 899 in the warning below.
    for (int i = 1; i <= 449; ++i) bank += "Question " + std::to_string(i) + "? {=yes ~no}\n\n";
    writeFile((work / "bank.gift").string(), bank);
    const Ran made = proctor({"new", "t", "--from", "bank.gift"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // Comparing the whole of stderr is what proves that each thing is said once and that no
    // staging path slips in; a search for parts of it would miss both.
    EXPECT_EQ(made.err,
              "bank.gift: read as GIFT\n"
              "bank.gift:1: warning: explanation A is longer than its window: cut after the last "
              "sentence that fits (5 lines)\n"
              "warning: 899 choices have no explanation (Tutor mode shows an empty window there); "
              "--verbose lists them\n"
              "450 items imported, 0 skipped (10 sections, 0 topics)\n"
              "t: the test will run\n");
    EXPECT_TRUE(fs::exists(work / "t/SECTDAT.0"));
}

TEST_F(ProctorProcessTest, NewSplitsABankTooLargeForATestWhenAsked) {
    std::string bank;
    // Ten more than the 450 items that fit in the test above, so the bank has to be split or drawn
    // from.
    for (int i = 1; i <= 460; ++i) bank += "Question " + std::to_string(i) + "? {=yes ~no}\n\n";
    writeFile((work / "big.gift").string(), bank);
    const Ran refused = proctor({"new", "t", "--from", "big.gift"}, work);
    EXPECT_EQ(refused.status, 1);
    // The refusal must offer the ways out, so the text of both options is looked for.
    EXPECT_NE(refused.err.find("--split lays them out as several tests, --draw N"),
              std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("proctor: nothing was written to t\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(work / "t"));

    // The trailing slash is deliberate: the parts must be called t-1 and t-2 beside each other,
    // not be placed inside a folder `t`.
    const Ran split = proctor({"new", "t/", "--from", "big.gift", "--split"}, work);
    ASSERT_EQ(split.status, 0) << split.err;
    EXPECT_NE(split.out.find("Run it with: proctor t-1\n"), std::string::npos) << split.out;
    EXPECT_NE(split.out.find("Run it with: proctor t-2\n"), std::string::npos);
    EXPECT_TRUE(fs::exists(work / "t-1/SECTDAT.0"));
    EXPECT_TRUE(fs::exists(work / "t-2/SECTDAT.1"));
    // The second part holds what is left over, which fills one section and no more, so a second
    // data file would mean the items were divided differently.
    EXPECT_FALSE(fs::exists(work / "t-2/SECTDAT.2"));
    // Laid out again, each part is a test already there.
    const Ran again = proctor({"new", "t", "--from", "big.gift", "--split"}, work);
    EXPECT_EQ(again.status, 1);
    // The run names the first part that is in the way. It gives `t` without the slash, and the
    // part names come out the same.
    EXPECT_NE(again.err.find("proctor: t-1 already holds a test"), std::string::npos) << again.err;
}

// A teacher's source folder with only what cannot be made (the items,
// their material, PARMS.TXT and the topic names), and results files
// copied from a test of other counts.
fs::path partialSources(const fs::path& work) {
    // Returns the folder `src` inside `work`, which must not hold copies of these files yet,
    // because copy_file fails on a file that exists.
    const fs::path src = work / "src";
    fs::create_directories(src);
    for (const auto& e : fs::directory_iterator(kSourceDir / "sample/src")) {
        const std::string name = e.path().filename().string();
        if (name.ends_with(".items") || name.starts_with("FP.") || name == "PARMS.TXT" ||
            name == "CATNAMES") {
            fs::copy_file(e.path(), src / name);
        }
    }
    // Twelve rows of nonzero counts differ from a fresh results file, so a copy of this one would
    // show when SECTRES.1 is compared with the sample's.
    std::string stale;
    for (int c = 0; c < 12; ++c) stale += "3 , 4\n";
    writeFile((src / "SECTRES.1").string(), stale + "$\n 2 \n");
    writeFile((src / "SECT.NUM").string(), " 3 \n 0 \n");
    return src;
}

TEST_F(ProctorProcessTest, NewFromAPartialFolderMakesWhatItLacksAndTheTestRuns) {
    partialSources(work);
    const Ran made = proctor({"new", "t", "--from", "src", "--title", "Year 9 Science"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // Files that are absent and files that are ignored get a line each. The two results files are
    // present in `src`, so they belong in the second list and not among those it lacks.
    EXPECT_EQ(made.err,
              "src lacks COPYRITE LOGO MENUDAT NOTICE.1 NOTICE.2 NOTICE.3 TARGET.TST TITLE "
              "TSTSHLL.1: made from the templates\n"
              "src: SECT.NUM SECTRES.1 not used: the results files are made fresh for each test\n"
              "t: the test will run\n");
    const auto files = filesOf(work / "t");
    // These files do not depend on the title, so they must match the sample byte for byte, made
    // fresh or packed. A missing name makes `at` throw, which fails the test.
    for (const char* name : {"SECT.NUM", "SECTRES.1", "SECTRES.2", "SECTRES.3", "SECTIDX.1",
                             "SECTDAT.2", "TSTSHLL.1", "MENUDAT", "FP.201"}) {
        EXPECT_EQ(files.at(name), sample.at(name)) << name;
    }
    // The title given on the command line reaches each file that shows it, and LOGO sets it in
    // capitals.
    EXPECT_EQ(files.at("TITLE"), "Year 9 Science\r\n");
    EXPECT_NE(files.at("LOGO").find("YEAR 9 SCIENCE"), std::string::npos);
    EXPECT_NE(files.at("NOTICE.2").find("SECTION 2 OF 3:  Critical Reading"), std::string::npos);
    // PARMS.TXT was supplied by the folder, yet its title must be the one from --title.
    EXPECT_TRUE(files.at("PARMS.TXT").starts_with("Package title:\r\nYear 9 Science\r\n"));

    // Through the splash and the menu into the first item.
    writeFile((work / "keys").string(), "<Enter> 1 <Space>\n");
    // The leak check of a sanitizer build is turned off for the programs, since a leak report
    // could change the exit status that is tested next.
    const Ran r = proctor(
        {"t"}, work,
        {"PROCTOR_KEYS=keys", "PROCTOR_TRANSCRIPT=transcript", "ASAN_OPTIONS=detect_leaks=0"});
    // The keys run out at the first item, and the headless console then ends with status 3; it
    // does not mean that the test failed to run.
    EXPECT_EQ(r.status, 3) << r.err;
    const std::string transcript = readFile((work / "transcript").string());
    EXPECT_NE(transcript.find("What is the value of 3/4 + 5/6 ?"), std::string::npos);
    EXPECT_EQ(transcript.find("error"), std::string::npos);
}

// Item sources and a question bank in one test: the import numbers the
// sections and topics across both, and the imported screens pass the check.
TEST_F(ProctorProcessTest, NewMixesItemSourcesWithAQuestionBank) {
    partialSources(work);
    // One question in a category of its own adds one section and one topic to what the item
    // sources have.
    writeFile((work / "physics.gift").string(),
              "$CATEGORY: $course$/top/Physics\n::P1:: What is the unit of force?{=newton "
              "~joule ~watt}\n");
    const Ran made = proctor({"new", "t", "--from", "src", "physics.gift"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    const auto files = filesOf(work / "t");
    const std::string parms = files.at("PARMS.TXT");
    // Three sections come from the item sources and the fourth from the bank.
    EXPECT_NE(parms.find("Number of sections:\r\n4\r\n"), std::string::npos) << parms;
    // The new topic goes after the existing ones, so the topic numbers already used by the item
    // sources keep their meaning.
    EXPECT_TRUE(files.at("CATNAMES").ends_with("Averages and Change\r\nPhysics\r\n"));
    EXPECT_EQ(files.at("FP.201"), sample.at("FP.201"));
    // With a single question the notice must use the singular.
    EXPECT_NE(files.at("NOTICE.4").find("This section has 1 item."), std::string::npos);
    // The results file for the imported section has one more zero row than the sample's, for the
    // added topic.
    EXPECT_EQ(files.at("SECTRES.4"), "0 , 0\r\n" + sample.at("SECTRES.1"));  // 11 topics
}

// An unzipped course export is a package to import, not a folder of item
// sources that lacks its items.
TEST_F(ProctorProcessTest, NewFromAnUnzippedExportImportsIt) {
    // The copy has to be recursive to bring along whatever subfolders the package has.
    fs::copy(kSourceDir / "tools/itembank/testdata/canvas_cartridge", work / "course",
             fs::copy_options::recursive);
    const Ran made = proctor({"new", "t", "--from", "course"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // This line is printed for an import, so finding it shows that the folder was not taken for
    // item sources.
    EXPECT_NE(made.err.find("course: read as"), std::string::npos) << made.err;
    EXPECT_TRUE(fs::exists(work / "t/SECTDAT.1"));
}

TEST_F(ProctorProcessTest, NewRefusesWhatCannotBeMadeOrLaidOut) {
    fs::create_directories(work / "empty-src");
    // A valid PARMS.TXT makes the missing items the one thing left to refuse.
    writeFile((work / "empty-src/PARMS.TXT").string(), sample.at("PARMS.TXT"));
    const Ran noItems = proctor({"new", "t", "--from", "empty-src"}, work);
    EXPECT_EQ(noItems.status, 1);
    EXPECT_EQ(noItems.err,
              "empty-src: no .items files: the items are the one part of a test that cannot be "
              "made (write them as FORMAT.md shows, or give a GIFT, Aiken or QTI file to "
              "import)\nproctor: nothing was written to t\n");
    EXPECT_FALSE(fs::exists(work / "t"));

    // A teacher's own files are never replaced, --force or not.
    fs::create_directories(work / "mine");
    writeFile((work / "mine/LOGO").string(), "my logo");
    // Both files have names that a test uses, this one in another case. Without PARMS.TXT they
    // still do not make the folder a test that --force could replace.
    writeFile((work / "mine/Title").string(), "my title");
    // Plain and forced runs must give the same refusal, so both go through the same checks.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"new", "mine"}, {"new", "--force", "mine"}}) {
        const Ran r = proctor(args, work);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "proctor: mine is not empty and holds no test; lay the test out in a new "
                  "or empty directory (--force replaces only a test)\n");
    }
    // The inner parentheses are needed: without them the preprocessor would split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ(filesOf(work / "mine"),
              (std::map<std::string, std::string>{{"LOGO", "my logo"}, {"Title", "my title"}}));
    fs::create_directories(work / "empty");
    // A directory that exists but is empty is accepted, so only its contents matter for the
    // refusal above.
    EXPECT_EQ(proctor({"new", "empty"}, work).status, 0);
}

TEST_F(ProctorProcessTest, NewForAClassLaysOutOneTestAStudent) {
    partialSources(work);
    writeFile((work / "roster.csv").string(), "id,name\n1,Amara Okafor\n2,Ben\n3,Chloé\n");
    const Ran made = proctor({"new", "class", "--from", "src", "--students", "roster.csv"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    // Folders are named from the roster's name column, not its id. A space becomes an underscore,
    // as in Amara_Okafor, while the accent in Chloé stays.
    EXPECT_EQ(made.out,
              "Laid out a test for each of 3 students in class: Amara_Okafor Ben Chloé\n"
              "A student runs theirs with: proctor class/Amara_Okafor\n"
              "Read the class's results with: proctor results class\n");
    // Each student gets a complete set of files, with results that start as fresh as the sample's.
    for (const char* student : {"Amara_Okafor", "Ben", "Chloé"}) {
        EXPECT_EQ(filesOf(work / "class" / student).at("SECTRES.1"), sample.at("SECTRES.1"));
    }
    // Another class into the same directory needs --force for each test;
    // a roster naming one student twice writes nothing.
    writeFile((work / "twice.txt").string(), "Dev\nAmara Okafor\namara okafor\n");
    const Ran twice = proctor({"new", "c2", "--from", "src", "--students", "twice.txt"}, work);
    EXPECT_EQ(twice.status, 1);
    // The two names differ only in case but count as the same folder. The message gives both
    // roster lines, 3 and 2, so the teacher can find them.
    EXPECT_NE(twice.err.find("twice.txt:3: \"amara okafor\" makes the folder amara_okafor, as "
                             "\"Amara Okafor\" on line 2 does"),
              std::string::npos)
        << twice.err;
    EXPECT_FALSE(fs::exists(work / "c2"));
    // No --from is given, so this would lay out the sample for each student; it is refused at the
    // first student's folder, which is in the way.
    const Ran again = proctor({"new", "class", "--students", "roster.csv"}, work);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err,
              "proctor: class/Amara_Okafor already holds a test (PARMS.TXT); --force "
              "lays the new one over it, results and all\n");
}

TEST_F(ProctorProcessTest, ADirectoryWithoutATestIsAUsageError) {
    // Each case pairs arguments with the whole of stderr. No arguments means the current
    // directory, hence the \".\" in the first message. \"nwe\" is close enough to a command to
    // earn a suggestion, while \"nowhere\" is not.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "proctor: . holds no test (no PARMS.TXT)\nMake one there with: proctor new .\n"},
        {{"nowhere"},
         "proctor: nowhere: no such directory\nMake a test there with: proctor new nowhere\n"},
        {{"nwe"},
         "proctor: nwe: no such directory\nDid you mean: proctor new\nMake a test there with: "
         "proctor new nwe\n"},
        {{"--bogus"},
         "proctor: unknown option '--bogus'\nusage: proctor [DIR]\n"
         "       proctor new DIR [--force] [--from SOURCES...] [--title TEXT]\n"
         "                       [--per-section N] [--section-by category] [--students FILE]\n"
         "                       [--split | --draw N [--seed S]] [--verbose]\n"
         "                       [--encoding NAME] [--topic-level N]\n"
         "       proctor check DIR\n"
         "       proctor results ARGS...\n"
         "       proctor serve ARGS...\n"
         "       proctor --help | --version\n"
         "Try 'proctor --help' for more.\n"},
    };
    for (const auto& [args, message] : cases) {
        const Ran r = proctor(args, work);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, message);
        // Usage errors belong on stderr alone, so output piped to another program stays empty.
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProctorProcessTest, OneSectionHeadlessThroughProctor) {
    ASSERT_EQ(proctor({"new", "t"}, work).status, 0);
    // The variables name files relative to where proctor starts, not the test.
    std::string keys = "<Enter> 1 <Space>\n";
    // The first line of keys leads through the splash and the menu. Fourteen answers then finish
    // section 1, and the last <Enter> moves on toward section 2.
    for (int item = 0; item < 14; ++item) keys += "A <Enter>\n";
    keys += "<Enter>\n";
    writeFile((work / "keys").string(), keys);
    const Ran r = proctor(
        {"t"}, work,
        {"PROCTOR_KEYS=keys", "PROCTOR_TRANSCRIPT=transcript", "PROCTOR_PROGRAM_LOG=programs"});
    EXPECT_EQ(r.status, 3) << r.err;  // out of keys at section 2's mode prompt
    // EXAMRUN is listed twice because it is started again for section 2, where the keys run out.
    // Finding the log in `work` also shows that its relative name was resolved before the change
    // into `t`.
    EXPECT_EQ(readFile((work / "programs").string()), "SPLASH\nCHOOSER\nEXAMRUN\nEXAMRUN\n");
    EXPECT_NE(readFile((work / "transcript").string()).find("Take test section # 2 in which mode?"),
              std::string::npos);
    // The stored section number has moved on to 2, so the next session would continue there.
    EXPECT_EQ(readFile((work / "t/SECT.NUM").string()).substr(0, 3), " 2 ");
    // Only the section that was taken may change its results file; section 2 was reached but not
    // answered, so its file must still equal the sample's.
    EXPECT_NE(readFile((work / "t/SECTRES.1").string()), sample["SECTRES.1"]);
    EXPECT_EQ(readFile((work / "t/SECTRES.2").string()), sample["SECTRES.2"]);
}

// A test on a read-only mount (the installed sample, a share) as a
// student would be given it: refused before the splash. The mount is made
// in a mount namespace of the run's own, so permission bits (which root
// passes) play no part.
TEST_F(ProctorProcessTest, ATestThatCannotBeWrittenIsRefusedBeforeTheSplash) {
    // A trial run decides whether the test can be done at all: unshare may be absent, or the
    // system may not let this user create namespaces. Either gives a nonzero status and a skip,
    // not a failure.
    if (std::system("unshare -rm true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no mount namespaces here for a read-only mount";
    }
    ASSERT_EQ(proctor({"new", "t"}, work).status, 0);
    // The folder is mounted over itself read-only inside the namespace, so proctor sees the same
    // path `t`. The exec puts proctor in the shell's place, and its exit status is what comes
    // back.
    const std::string command =
        "mount --bind -o ro t t && exec " + (kBinDir / "proctor").string() + " t";
    const Ran r = run("/usr/bin/unshare", {"-rm", "sh", "-c", command}, work,
                      {"PROCTOR_KEYS=/dev/null", "PROCTOR_PROGRAM_LOG=programs"});
    EXPECT_EQ(r.status, 1);
    // The reason in brackets is the system's text for EROFS, which access() reports for a
    // read-only mount even to root.
    EXPECT_EQ(r.err,
              "proctor: t cannot be written (Read-only file system), so no results could be "
              "saved there\n"
              "Lay out a test in a folder of your own with: proctor new ~/t\n"
              "(the sample), or copy this one there: cp -r t ~/t\n");
    EXPECT_FALSE(fs::exists(work / "programs"));  // not even the splash ran
    // The mount existed only in the child's namespace, so the folder is read here as usual and
    // must be untouched.
    EXPECT_EQ(filesOf(work / "t"), sample);
}

// While a session holds a test, nothing else writes into it: another
// session, BANKRSET on its drive, itembank pack into it, proctor new
// --force over it. Each says so and leaves every file as it was.
TEST_F(ProctorProcessTest, WritersOfATestRespectItsSession) {
    ASSERT_EQ(proctor({"new", "t"}, work).status, 0);
    // Written before `before` is recorded, so the comparison at the end of the block covers this
    // file as well.
    writeFile((work / "t/BANKIDX.1").string(), "Drill\r\n 5 \r\n 1 \r\n");
    writeFile((work / "keys").string(), "x\n");
    const fs::path src = kSourceDir / "sample/src";
    // The lock is taken by this test process, so the messages must carry its own process number.
    // They give the path in resolved form, hence canonical.
    const std::string inUse = fs::canonical(work / "t").string() +
                              " is in use by another session (process " + std::to_string(getpid()) +
                              ")";
    const std::map<std::string, std::string> before = filesOf(work / "t");
    {
        // The lock lasts until the closing brace of this block. The writers below have to run
        // inside it, and the forced run after it relies on the release.
        const proctor::SessionLock session((work / "t").string());
        const std::vector<std::string> headless = {
            "PROCTOR_KEYS=keys", "PROCTOR_PROGRAM_LOG=programs", "PROCTOR_DRIVE_A=t"};
        // The refusal has to come before the splash is started, which the missing program log
        // confirms.
        const Ran again = proctor({"t"}, work, headless);
        EXPECT_EQ(again.status, 1);
        EXPECT_EQ(again.err, "proctor: " + inUse + "\n");
        EXPECT_FALSE(fs::exists(work / "programs"));

        // Drive A is mapped to `t` through the environment, so BANKRSET meets the held folder
        // without naming it.
        const Ran bankrset = run(kBinDir / "BANKRSET", {}, work, headless);
        EXPECT_EQ(bankrset.status, 1);
        EXPECT_EQ(bankrset.err, "BANKRSET: " + inUse + "\n");

        const Ran pack = run(kBinDir / "itembank",
                             {"pack", (src / "section1.items").string(), "--parms",
                              (src / "PARMS.TXT").string(), "-o", "t"},
                             work);
        EXPECT_EQ(pack.status, 1);
        EXPECT_EQ(pack.err, "itembank pack: " + inUse + "\n");

        const Ran force = proctor({"new", "--force", "t"}, work);
        EXPECT_EQ(force.status, 1);
        EXPECT_EQ(force.err, "proctor: " + inUse + "; nothing was written\n");
        // Checked after all four attempts, so a write by one of them would show here.
        EXPECT_EQ(filesOf(work / "t"), before);
    }
    // The same command that was refused above now succeeds, which shows that the lock was the sole
    // obstacle. No lock file may stay behind in the new layout.
    EXPECT_EQ(proctor({"new", "--force", "t"}, work).status, 0);
    EXPECT_FALSE(fs::exists(work / "t" / proctor::kSessionLockName));
}

TEST_F(ProctorProcessTest, EveryToolPrintsTheOneVersion) {
    const Ran p = proctor({"--version"}, work);
    const Ran i = run(kBinDir / "itembank", {"--version"}, work);
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(i.status, 0);
    ASSERT_TRUE(p.out.starts_with("proctor ")) << p.out;
    // Dropping the 8 characters of \"proctor \" leaves the version and its line end, which must be
    // the same for both tools.
    EXPECT_EQ(i.out, "itembank " + p.out.substr(8));
    // Two empty versions would pass the comparison above, so a digit is asked for too.
    EXPECT_NE(p.out.find_first_of("0123456789"), std::string::npos);
}

// An installed tree with stand-ins for the programs: proctor execs them
// from libexec with the arguments given, and their status is proctor's.
TEST_F(ProctorProcessTest, ExecsFromAnInstalledTree) {
    const fs::path prefix = work / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/proctor");
    // The command is copied, not linked, so it finds its programs from where the copy stands and
    // not from the build folder.
    fs::copy_file(kBinDir / "proctor", prefix / "bin/proctor");
    const auto script = [&](const std::string& name, const std::string& body) {
        const fs::path p = prefix / "libexec/proctor" / name;
        writeFile(p.string(), "#!/bin/sh\n" + body);
        // The execute permission is required: proctor checks for it and otherwise reports the
        // program as not installed.
        fs::permissions(p, fs::perms::owner_all);
    };
    // Prints its path, argument count, working directory and keys variable, so one line of output
    // shows how it was started. Status 5 is one that proctor does not give by itself.
    script("SPLASH", "echo \"$0 $# $(pwd) $PROCTOR_KEYS\"; exit 5\n");
    script("proctor-results", "echo \"$0 $*\"; exit 7\n");
    fs::create_directories(work / "t");
    // An empty PARMS.TXT is enough, because proctor looks only for the file's presence before it
    // starts SPLASH.
    writeFile((work / "t/PARMS.TXT").string(), "");

    const fs::path libexec = fs::canonical(prefix / "libexec/proctor");
    const Ran test = run(prefix / "bin/proctor", {"t"}, work, {"PROCTOR_KEYS=k"});
    EXPECT_EQ(test.status, 5);
    // $0 is the full path because the system hands a #! script's interpreter the path that was
    // executed, not argv[0]. The count is 0, the directory is the test's, and the relative \"k\"
    // has become a full path in the folder where proctor was started.
    EXPECT_EQ(test.out, (libexec / "SPLASH").string() + " 0 " + fs::canonical(work / "t").string() +
                            " " + fs::canonical(work).string() + "/k\n");

    // Options after `results` are meant for the tool, so proctor passes --html on and does not
    // reject it as unknown.
    const Ran results = run(prefix / "bin/proctor", {"results", "--html", "a b"}, work);
    EXPECT_EQ(results.status, 7);
    EXPECT_EQ(results.out, (libexec / "proctor-results").string() + " --html a b\n");

    // With the tool gone, the check before the exec gives a message that names the expected path,
    // and status 1.
    fs::remove(prefix / "libexec/proctor/proctor-results");
    const Ran missing = run(prefix / "bin/proctor", {"results"}, work);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "proctor: results: the results tool is not installed (no " +
                               (libexec / "proctor-results").string() + ")\n");
}

}  // namespace
