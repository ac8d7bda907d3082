// SPDX-License-Identifier: MIT
// `itembank check --test` on the sample laid out, then broken one way at a
// time as teachers have broken it; and the results files that text and
// pack refuse for not fitting their PARMS.TXT.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_files.h"
#include "tools/itembank/itembank_run_fixture.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// PROCTOR_SOURCE_DIR must be set: a string cannot be built from the null that getenv gives
// otherwise.
std::string sampleSources() {
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/sample/src";
}

// The sample laid out as the build lays it out, in `dir`.
void layOutSample(const std::string& dir) {
    std::vector<std::string> pack = {"pack", "--parms", sampleSources() + "/PARMS.TXT", "-o", dir};
    std::vector<std::string> text = {"text", "-o", dir};
    // The .items files go to pack and the rest to text, PARMS.TXT among them, though pack is also
    // given it through --parms.
    for (const auto& e : fs::directory_iterator(sampleSources())) {
        (e.path().extension() == ".items" ? pack : text).push_back(e.path().string());
    }
    // ASSERT_EQ needs a function returning void, so the result is handed over as files in `dir`.
    ASSERT_EQ(itembank(pack).status, 0);
    ASSERT_EQ(itembank(text).status, 0);
}

// Lines end in CR LF, the last one too, so more lines can be appended directly.
std::string lines(int count, const std::string& line) {
    std::string text;
    for (int k = 0; k < count; ++k) text += line + "\r\n";
    return text;
}

TEST(TestCheck, SaysFileByFileWhyATestWillNotRun) {
    const std::string dir = proctor::testing::makeTempDir(false);
    layOutSample(dir + "/t");
    // The untouched sample must pass first, so that a message in a later case comes from that
    // case's one change. --shown-as puts "maths" in place of the temporary path.
    const ToolRun fine = itembank({"check", "--test", dir + "/t", "--shown-as", "maths"});
    EXPECT_EQ(fine.status, 0) << fine.err;
    EXPECT_EQ(fine.err, "maths: the test will run\n");

    // Kept for the long-title case, which puts new text before "\r\nNumber" and leaves the rest of
    // the file as it was.
    const std::string parms = readFile(dir + "/t/PARMS.TXT");
    struct Case {
        const char* name;
        std::string bytes;  // empty: the file is taken away
        std::string message;
    };
    const Case cases[] = {
        {"LOGO", "",
         "t/LOGO: missing: the splash screen stops with error 53 (proctor new DIR --from SOURCES "
         "makes it)"},
        {"SECTIDX.2", "",
         "t/SECTIDX.2: missing: section 2 has no items to show, and choosing it stops the test "
         "with error 53 (file not found) (proctor new DIR --from SOURCES makes it)"},
        {"FP.402", "",
         "t/FP.402: missing: an item of section 3 shows it in the info window (key I), which "
         "stops the test with \"Wrong disk in drive.\". Fix: put FP.402 into the sources, or take "
         "the item's info code away"},
        {"SECTRES.1", lines(12, "0 , 0") + "$\r\n",
         "t/SECTRES.1:13: holds 12 topic lines, but t/PARMS.TXT gives the test 10 topics; take "
         "it away and proctor new makes it fresh for this test"},
        {"SECT.NUM", " 7 \r\n 0 \r\n",
         "t/SECT.NUM:1: names section 7 to take next; a test of 3 sections needs 1 to 4; take it "
         "away and proctor new makes it fresh for this test"},
        {"NOTICE.2", lines(30, "Read each question."),
         "t/NOTICE.2:26: the notice before section 2 has 30 lines; the screen has 25 "
         "rows. Fix: shorten it to 22 lines"},
        {"NOTICE.3", lines(24, "Read each question."),
         "t/NOTICE.3:23: warning: the notice before section 3 has 24 lines; rows 23 and on are "
         "written over. Fix: keep it to 22 lines"},
        {"PARMS.TXT",
         "Package title:\r\n" + std::string(70, 'T') + parms.substr(parms.find("\r\nNumber")),
         "t/PARMS.TXT:2: the package title is 70 characters; the reports menu shows it on row 2 "
         "followed by \" - Reports Menu\", which fits only a title of up to 65. Fix: shorten "
         "line 2, or lay the test out with proctor new --title"},
        {"CATNAMES", lines(9, "Numbers") + "Reading Tables and Graphs in Context\r\n",
         "t/CATNAMES:10: warning: the topic report writes topic 10's percent 29 columns after the "
         "start of its name \"Reading Tables and Graphs in Context\", over its end. Fix: shorten "
         "it to 28 characters"},
        {"CATNAMES", "Numbers\r\nReading\r\n",
         "t/CATNAMES:2: names 2 topics, but PARMS.TXT gives the test 10: the topic report stops "
         "with error 62. Fix: one topic name a line"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case breaks its own fresh copy, so faults do not add up from one case to the next.
        const std::string broken = dir + "/" + std::to_string(++n);
        fs::create_directories(broken);
        fs::copy(dir + "/t", broken + "/t", fs::copy_options::recursive);
        if (c.bytes.empty()) {
            fs::remove(broken + "/t/" + c.name);
        } else {
            writeFile(broken + "/t/" + c.name, c.bytes);
        }
        const ToolRun run = itembank({"check", "--test", broken + "/t", "--shown-as", "t"});
        // The expected message itself tells the outcome: a warning leaves the status 0 and the
        // test able to run.
        const bool warningOnly = c.message.find(": warning: ") != std::string::npos;
        EXPECT_EQ(run.status, warningOnly ? 0 : 1) << c.name;
        // Just the first line is compared here. Without a line end, npos + 1 wraps to 0 and the
        // empty piece fails the comparison.
        EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), c.message + "\n") << run.err;
        // The closing line pins the count, so a break that set off a second fault would fail here.
        EXPECT_TRUE(run.err.ends_with(warningOnly ? "t: the test will run\n"
                                                  : "t: the test will not run (1 fault above)\n"))
            << run.err;
    }
}

TEST(TestCheck, TextAndPackRefuseResultsFilesOfAnotherTest) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Without the recursive option this copies the files directly inside the directory.
    fs::copy(sampleSources(), dir + "/src");
    writeFile(dir + "/src/SECTRES.2", "0 , 0\n0 , 0\n0 , 0\n$\n");
    // A copy of the sample's own section 1 results, so its section number is what is wrong: 5 in a
    // test of 3.
    writeFile(dir + "/src/SECTRES.5", readFile(sampleSources() + "/SECTRES.1"));
    const std::string wrongCount = dir + "/src/SECTRES.2:4: holds 3 topic lines, but " + dir +
                                   "/src/PARMS.TXT gives the test 10 topics; take it away and "
                                   "proctor new makes it fresh for this test\n";
    const std::string wrongSection = dir + "/src/SECTRES.5: is for section 5, but " + dir +
                                     "/src/PARMS.TXT gives the test 3 sections; take it away "
                                     "and proctor new makes it fresh for this test\n";

    const ToolRun text = itembank({"text", dir + "/src/PARMS.TXT", dir + "/src/SECTRES.2",
                                   dir + "/src/SECTRES.5", "-o", dir + "/out"});
    EXPECT_EQ(text.status, 1);
    EXPECT_EQ(text.err, wrongCount + wrongSection);
    // PARMS.TXT is not named on this command line, yet the message cites the one beside the
    // results file. SECTRES.5, not named either, goes unreported.
    const ToolRun beside = itembank({"text", dir + "/src/SECTRES.2", "-o", dir + "/out"});
    EXPECT_EQ(beside.err, wrongCount);

    // pack is given no results file, but still reports both that lie in the source directory.
    const ToolRun pack = itembank({"pack", "--parms", dir + "/src/PARMS.TXT",
                                   dir + "/src/section1.items", "-o", dir + "/out"});
    EXPECT_EQ(pack.status, 1);
    EXPECT_EQ(pack.err, wrongCount + wrongSection);
    // All three runs share this output directory, so its absence shows that none of them left
    // anything there.
    EXPECT_FALSE(fs::exists(dir + "/out"));
}

}  // namespace
}  // namespace itembank
