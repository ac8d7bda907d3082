/*
 * Runs the import command on small question files and checks its exit status, its messages and the
 * files it leaves. Each test works in a folder from makeTempDir, and most look no further than the
 * source folder. The first goes on to pack that folder and play it in a separate program with
 * scripted keys, so it needs both PROCTOR_SOURCE_DIR and PROCTOR_BIN_DIR in the environment.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "console/printable_text.h"
#include "tests/support/test_files.h"
#include "tools/itembank/commands.h"
#include "tools/itembank/itembank_run_fixture.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// PROCTOR_SOURCE_DIR must be set, since a std::string cannot be built from the null pointer getenv
// returns for an unset variable.
std::string fixture(const std::string& name) {
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The source folder packed as proctor new does: the items, then every
// other file as a DOS text file.
void packFolder(const std::string& src, const std::string& play) {
    // Each list is a full command line that starts with its subcommand. PARMS.TXT ends up in both:
    // as an ordinary file among the texts, and as the --parms argument of pack.
    std::vector<std::string> items = {"pack"}, texts = {"text"};
    for (const auto& entry : fs::directory_iterator(src)) {
        const std::string path = entry.path().string();
        (entry.path().extension() == ".items" ? items : texts).push_back(path);
    }
    items.insert(items.end(), {"--parms", src + "/PARMS.TXT", "-o", play});
    texts.insert(texts.end(), {"-o", play});
    const ToolRun pack = itembank(items);
    // ASSERT_EQ returns from this helper only, which is why it must be void; the calling test runs
    // on after a failure here.
    ASSERT_EQ(pack.status, 0) << pack.err;
    const ToolRun text = itembank(texts);
    ASSERT_EQ(text.status, 0) << text.err;
}

// With categoryEvery set, each question gets a category of its own: questions(2, "Topic ") puts
// Topic 1 before Question 1 and Topic 2 before Question 2. The blank line after each block is what
// separates GIFT questions.
std::string questions(int count, const std::string& categoryEvery = "") {
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (!categoryEvery.empty())
            text += "$CATEGORY: " + categoryEvery + std::to_string(i) + "\n\n";
        text += "Question " + std::to_string(i) + "? {=right ~wrong}\n\n";
    }
    return text;
}

TEST(Import, GiftAndAikenBecomeATestThatPlaysHeadless) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const ToolRun run = itembank({"import", fixture("moodle_examples.gift"),
                                  fixture("moodle_examples.aiken"), "-o", dir + "/src"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One total for both inputs, so it changes whenever either fixture gains or loses a question.
    EXPECT_NE(run.err.find("6 items imported, 5 skipped (1 section in " + dir + "/src)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(dir + "/src/CATNAMES"), "Grant\nGeography\n");
    // The leading newline makes sure the warning starts a line of its own. Together with the next
    // check it shows that the twelve choices are reported in one line and not one by one.
    EXPECT_NE(run.err.find("\nwarning: 12 choices have no explanation"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("choice A has no explanation"), std::string::npos);
    packFolder(dir + "/src", dir + "/play");
    // Section 1 in Test mode: all six answered right, then back to the menu.
    writeFile(dir + "/keys",
              "<Enter> 1 <Space> C <Enter> B <Enter> B <Enter> C <Enter> "
              "A <Enter> D <Enter> <Enter>\n");
    // The program starts inside the play folder, so ../keys and ../t.txt are the files next to it
    // in the temporary folder. Its screen output is thrown away; the test reads the transcript
    // instead.
    const std::string command = "cd " + dir +
                                "/play && PROCTOR_KEYS=../keys "
                                "PROCTOR_TRANSCRIPT=../t.txt " +
                                std::getenv("PROCTOR_BIN_DIR") + "/CHOOSER >/dev/null 2>&1";
    // std::system returns a wait status, from which WEXITSTATUS takes the exit code.
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 3);  // the key script ran out at the menu
    const std::string transcript = readFile(dir + "/t.txt");
    EXPECT_NE(transcript.find("Who's buried in Grant's tomb?"), std::string::npos);
    EXPECT_NE(transcript.find("Grant is _____ in Grant's tomb."), std::string::npos);
    // Four right in Grant, one in Geography (the Aiken item has no topic),
    // and no item missed.
    EXPECT_EQ(readFile(dir + "/play/SECTRES.1"), " 4 , 4 \r\n 1 , 1 \r\n$\r\n");
}

TEST(Import, TextIsLaidOutForTheScreenAndWhatDoesNotFitIsReported) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Longer than the 65 columns of the stem and the 62 of a choice, so both have to wrap.
    const std::string longWords =
        "word word word word word word word word word word word word "
        "word word word word word word";
    std::string longFeedback;
    // Eight copies need more rows than the seven of the explanation window, even at its full 66
    // columns, which is what draws the message about section1.items checked at the end.
    for (int i = 0; i < 8; ++i) longFeedback += longWords + " ";
    writeFile(dir + "/q.gift", "\u201CWhich\u201D \u20AC " + longWords + "? {=" + longWords + " #" +
                                   longFeedback + "~no}\n");
    const ToolRun run = itembank({"import", dir + "/q.gift", "-o", dir + "/src"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string source = readFile(dir + "/src/section1.items");
    EXPECT_NE(source.find("stem:\n|\"Which\" ? word word"), std::string::npos) << source;
    EXPECT_NE(source.find("choices:\n|A. word word"), std::string::npos);
    EXPECT_NE(source.find("\n|   word word"), std::string::npos);  // a choice goes on indented
    EXPECT_NE(source.find("explain A:\n|\n|word word"), std::string::npos);
    EXPECT_NE(run.err.find(dir + "/q.gift:1: warning: character \"\u20AC\" (U+20AC) has no "
                                 "form in code page 437: written as ?"),
              std::string::npos)
        << run.err;
    // The explanation is kept whole, and check names its line.
    EXPECT_NE(run.err.find("/src/section1.items:"), std::string::npos);
    EXPECT_NE(run.err.find("explanation"), std::string::npos) << run.err;
}

TEST(Import, ItemsAreSplitIntoSectionsByCountOrByCategory) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Fifty questions at the default of 45 a section make 45 + 5, hence two sections; at 20 a
    // section they make 20 + 20 + 10, hence three.
    writeFile(dir + "/fifty.gift", questions(50));
    ASSERT_EQ(itembank({"import", dir + "/fifty.gift", "-o", dir + "/a"}).status, 0);
    EXPECT_TRUE(fs::exists(dir + "/a/section2.items"));
    EXPECT_FALSE(fs::exists(dir + "/a/section3.items"));
    EXPECT_NE(readFile(dir + "/a/PARMS.TXT").find("sections:\n2\n"), std::string::npos);
    ASSERT_EQ(
        itembank({"import", dir + "/fifty.gift", "--per-section", "20", "-o", dir + "/b"}).status,
        0);
    EXPECT_TRUE(fs::exists(dir + "/b/section3.items"));
    // Three questions would fit one section by count, so a second section can only come from the
    // change of category. Reading comes second in the input and has to be section 2.
    writeFile(dir + "/topics.gift",
              "$CATEGORY: Algebra\n\n" + questions(2) + "$CATEGORY: Reading\n\n" + questions(1));
    ASSERT_EQ(
        itembank({"import", dir + "/topics.gift", "--section-by", "category", "-o", dir + "/c"})
            .status,
        0);
    EXPECT_NE(readFile(dir + "/c/section2.items").find("title: Reading"), std::string::npos);
    EXPECT_NE(readFile(dir + "/c/NOTICE.2").find("SECTION 2 OF 2:  Reading"), std::string::npos);
}

TEST(Import, RefusalsEndWithStatus1AndWriteNothing) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Forty-six questions, each in a new category, go one past the limit of 45. The first 45 are
    // acceptable by themselves, yet the output folder must not appear.
    writeFile(dir + "/many.gift", questions(46, "Topic "));
    ToolRun run = itembank({"import", dir + "/many.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("category \"Topic 46\" is the 46th; a test holds at most 45"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir + "/out"));
    // Both answers are marked = and none ~, so the question is skipped and no item is left to
    // import. The ESC in its title has to show as \x1b.
    writeFile(dir + "/none.gift", "::bad\x1b[2J:: Who? {=no one =nobody}\n");
    run = itembank({"import", dir + "/none.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    // Compares the whole error output, so an extra line would fail the test as well.
    EXPECT_EQ(run.err, dir +
                           "/none.gift:1 (bad\\x1b[2J): skipped: a short-answer question (no ~ "
                           "wrong answers)\n0 items imported, 1 skipped\n");
    EXPECT_EQ(itembank({"import", dir + "/none.gift", "--per-section", "50", "-o", "x"}).status, 1);
    // A folder already in use is left alone: its old files would be packed too.
    fs::create_directory(dir + "/used");
    writeFile(dir + "/used/section3.items", "section 3\n");
    writeFile(dir + "/one.gift", questions(1));
    run = itembank({"import", dir + "/one.gift", "-o", dir + "/used/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(dir + "/used/: already there and not empty"), std::string::npos)
        << run.err;
    // Still just the one old file: the refused import added nothing. The trailing slash in the -o
    // argument must not get round the test for a used folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/used"), fs::directory_iterator()), 1);
    fs::create_directory(dir + "/empty");
    EXPECT_EQ(itembank({"import", dir + "/one.gift", "-o", dir + "/empty/"}).status, 0);
    EXPECT_TRUE(fs::exists(dir + "/empty/section1.items"));
    // No sibling folder with this suffix may remain after a successful import, here too with a
    // trailing slash on the output path.
    EXPECT_FALSE(fs::exists(dir + "/empty.importing"));
}

// A FIFO (or a link to one) given as the input would hang the read: each
// reader refuses it at once by name.
TEST(Import, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // By the extensions in readInput, .gift is read through readImportFile, while .zip and .xml go
    // to readQti. The links end in .link, which is neither, so they take the text path.
    for (const char* name : {"/bank.gift", "/bank.zip", "/item.xml"}) {
        // Nothing ever opens the FIFO for writing, so a reader that opened it in the ordinary way
        // would block, and the test would hang instead of failing.
        ASSERT_EQ(::mkfifo((dir + name).c_str(), 0600), 0);
        fs::create_symlink(dir + name, dir + name + ".link");
        for (const std::string& input : {dir + name, dir + name + ".link"}) {
            const ToolRun run = itembank({"import", input, "-o", dir + "/out"});
            EXPECT_EQ(run.status, 1) << input;
            EXPECT_NE(run.err.find(input + ": is not a regular file"), std::string::npos)
                << run.err;
            EXPECT_FALSE(fs::exists(dir + "/out"));
        }
    }
}

// Every reader quotes the file's own text in its messages (names,
// answers, identifiers, paths): ESC, the 8-bit CSI (alone, or as the
// character U+009B) and BEL reach the terminal as escapes, whichever reader.
TEST(Import, MessagesOfEveryReaderShowOutsideControlBytesAsEscapes) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // The file name picks the reader, the content puts control bytes where that reader's message
    // will quote them, and shown is the escaped form expected in the output.
    const struct {
        const char* file;
        std::string content;
        const char* shown;
    } kCases[] = {
        {"/q.gift", "::n\xc2\x9b[2J\x9b[2J:: Who? {=a =b}\n", "n\\xc2\\x9b[2J\\x9b[2J"},
        {"/q.aiken", "Where?\nA. here\nB. there\nANSWER: \x1b]0;title\x07\n", "\\x1b]0;title\\x07"},
        {"/item.xml", "<qti-assessment-item identifier=\"\x1b[31m\xc2\x9b\"/>",
         "(\\x1b[31m\\xc2\\x9b)"},
        {"/pkg/imsmanifest.xml",
         "<manifest><resources><resource type=\"imsqti_item_xmlv3p0\" href=\"\x9b\x1b[2J.xml\"/>"
         "</resources></manifest>",
         "\\x9b\\x1b[2J.xml"},
    };
    fs::create_directory(dir + "/pkg");
    for (const auto& c : kCases) {
        writeFile(dir + c.file, c.content);
        const ToolRun run = itembank({"import", dir + c.file, "-o", dir + "/out"});
        // None of the inputs yields an item, so each run ends with status 1 and has a message to
        // examine.
        EXPECT_EQ(run.status, 1) << c.file;
        std::istringstream lines(run.err);
        // Lines are split off first, so that the newlines between messages are not part of the
        // comparison. A line that printableText leaves unchanged has nothing left in it to escape,
        // whichever message it came from.
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(proctor::printableText(line), line) << c.file;
        }
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.file << ": " << run.err;
    }
}

}  // namespace
}  // namespace itembank
