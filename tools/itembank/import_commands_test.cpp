#include <gtest/gtest.h>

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

std::string fixture(const std::string& name) {
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The source folder packed as proctor new does: the items, then every
// other file as a DOS text file.
void packFolder(const std::string& src, const std::string& play) {
    std::vector<std::string> items = {"pack"}, texts = {"text"};
    for (const auto& entry : fs::directory_iterator(src)) {
        const std::string path = entry.path().string();
        (entry.path().extension() == ".items" ? items : texts).push_back(path);
    }
    items.insert(items.end(), {"--parms", src + "/PARMS.TXT", "-o", play});
    texts.insert(texts.end(), {"-o", play});
    const ToolRun pack = itembank(items);
    ASSERT_EQ(pack.status, 0) << pack.err;
    const ToolRun text = itembank(texts);
    ASSERT_EQ(text.status, 0) << text.err;
}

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
    EXPECT_NE(run.err.find("6 items imported, 5 skipped (1 section in " + dir + "/src)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(dir + "/src/CATNAMES"), "Grant\nGeography\n");
    EXPECT_NE(run.err.find("\nwarning: 12 choices have no explanation"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("choice A has no explanation"), std::string::npos);
    packFolder(dir + "/src", dir + "/play");
    // Section 1 in Test mode: all six answered right, then back to the menu.
    writeFile(dir + "/keys",
              "<Enter> 1 <Space> C <Enter> B <Enter> B <Enter> C <Enter> "
              "A <Enter> D <Enter> <Enter>\n");
    const std::string command = "cd " + dir +
                                "/play && PROCTOR_KEYS=../keys "
                                "PROCTOR_TRANSCRIPT=../t.txt " +
                                std::getenv("PROCTOR_BIN_DIR") + "/CHOOSER >/dev/null 2>&1";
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
    const std::string longWords =
        "word word word word word word word word word word word word "
        "word word word word word word";
    std::string longFeedback;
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
    writeFile(dir + "/fifty.gift", questions(50));
    ASSERT_EQ(itembank({"import", dir + "/fifty.gift", "-o", dir + "/a"}).status, 0);
    EXPECT_TRUE(fs::exists(dir + "/a/section2.items"));
    EXPECT_FALSE(fs::exists(dir + "/a/section3.items"));
    EXPECT_NE(readFile(dir + "/a/PARMS.TXT").find("sections:\n2\n"), std::string::npos);
    ASSERT_EQ(
        itembank({"import", dir + "/fifty.gift", "--per-section", "20", "-o", dir + "/b"}).status,
        0);
    EXPECT_TRUE(fs::exists(dir + "/b/section3.items"));
    writeFile(dir + "/topics.gift",
              "$CATEGORY: Algebra\n\n" + questions(2) + "$CATEGORY: Reading\n\n" + questions(1));
    ASSERT_EQ(
        itembank({"import", dir + "/topics.gift", "--section-by", "category", "-o", dir + "/c"})
            .status,
        0);
    EXPECT_NE(readFile(dir + "/c/section2.items").find("title: Reading"), std::string::npos);
    EXPECT_NE(readFile(dir + "/c/NOTICE.2").find("SECTION 2 OF 2:  Reading"), std::string::npos);
}

TEST(Import, CategoryPathsBecomeTopicsThatTellThemApartFoldedToFit) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/two.gift", "$CATEGORY: $course$/top/Algebra/Basics\n\n" + questions(1) +
                                     "$CATEGORY: $course$/top/Geometry/Basics\n\n" + questions(1));
    ToolRun run = itembank({"import", dir + "/two.gift", "-o", dir + "/a"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/a/CATNAMES"), "Algebra/Basics\nGeometry/Basics\n");
    // A category a question, fifty of them under five parents.
    std::string bank;
    for (int unit = 1; unit <= 50; ++unit) {
        bank += "$CATEGORY: top/Part " + std::to_string((unit + 9) / 10) + "/Unit " +
                std::to_string(unit) + "\n\nQuestion " + std::to_string(unit) +
                "? {=right ~wrong}\n\n";
    }
    writeFile(dir + "/units.gift", bank);
    run = itembank({"import", dir + "/units.gift", "-o", dir + "/b"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/b/CATNAMES"), "Part 1\nPart 2\nPart 3\nPart 4\nPart 5\n");
    EXPECT_NE(run.err.find("warning: 50 categories made 5 topics, folded into their parents at "
                           "level 1 (a test holds at most 45; --topic-level N chooses the level)\n"),
              std::string::npos)
        << run.err;
    run = itembank({"import", dir + "/units.gift", "--topic-level", "2", "-o", dir + "/c"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("category \"Unit 46\" is the 46th"), std::string::npos) << run.err;
    EXPECT_EQ(itembank({"import", dir + "/units.gift", "--topic-level", "0", "-o", dir + "/d"})
                  .status,
              1);
}

// Each stands where the screen has a fixed room for it.
TEST(Import, TitlesAndNamesAreCutToTheirPlaceOnTheScreen) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/long.gift",
              "$CATEGORY: top/A very long category name that cannot fit anywhere at all\n\n" +
                  questions(1));
    const ToolRun run = itembank({"import", dir + "/long.gift", "--section-by", "category",
                                  "--title", std::string(90, 'T'), "-o", dir + "/out"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/out/CATNAMES"), "A very long category name\n");
    EXPECT_NE(readFile(dir + "/out/section1.items").find("\ntitle: A very long category\n"),
              std::string::npos);
    EXPECT_EQ(readFile(dir + "/out/TITLE"), std::string(78, 'T') + "\n");
    for (const char* what : {"the test's title", "section 1's title", "the topic name"}) {
        EXPECT_NE(run.err.find(dir + "/long.gift: warning: " + what), std::string::npos)
            << what << "\n" << run.err;
    }
    // What pack will read fits: check has nothing to say about the title.
    EXPECT_EQ(run.err.find("section1.items:3: warning: title"), std::string::npos) << run.err;
}

TEST(Import, RefusalsEndWithStatus1AndWriteNothing) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/many.gift", questions(46, "Topic "));
    ToolRun run = itembank({"import", dir + "/many.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("category \"Topic 46\" is the 46th; a test holds at most 45"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir + "/out"));
    writeFile(dir + "/none.gift", "::bad\x1b[2J:: Who? {=no one =nobody}\n");
    run = itembank({"import", dir + "/none.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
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
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/used"), fs::directory_iterator()), 1);
    fs::create_directory(dir + "/empty");
    EXPECT_EQ(itembank({"import", dir + "/one.gift", "-o", dir + "/empty/"}).status, 0);
    EXPECT_TRUE(fs::exists(dir + "/empty/section1.items"));
    EXPECT_FALSE(fs::exists(dir + "/empty.importing"));
}

// What reaches the source folder from a text input in each encoding, and
// what is said about it.
TEST(Import, TextInputsAreReadInTheirEncoding) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        const char* stem;     // the stem line in section1.items, or nullptr: refused
        const char* message;  // in the messages
    } kCases[] = {
        {"Windows-1252", "\xBF" "Cu\xE1l es la capital de Espa\xF1" "a?\nA. Madrid\nB. Roma\n"
         "ANSWER: A\n", {}, "|\u00BFCu\u00E1l es la capital de Espa\u00F1" "a?",
         "q.aiken: warning: not UTF-8: read as Windows-1252"},
        {"a byte-order mark", "\xEF\xBB\xBFWhich?\nA. one\nB. two\nANSWER: B\n", {}, "|Which?",
         "1 item imported"},
        {"named, with letters the code page lacks",
         "\xA3\xF3" "d\xBC to miasto?\nA. tak\nB. nie\nANSWER: A\n", {"--encoding", "ISO-8859-2"},
         "|L\u00F3" "dz to miasto?",
         "q.aiken: warning: letters code page 437 lacks are written in their nearest form: "
         "\u0141 \u2192 L, \u017A \u2192 z\n"},
        {"UTF-16 named", std::string("W\0h\0o\0?\0\n\0A\0.\0 \0x\0\n\0B\0.\0 \0y\0\n\0"
                                     "A\0N\0S\0W\0E\0R\0:\0 \0A\0\n\0", 48),
         {"--encoding", "UTF-16LE"}, "|Who?", "1 item imported"},
        {"not of the named encoding", "Which?\n\xFF\n", {"--encoding", "UTF-8"}, nullptr,
         "q.aiken:2: not UTF-8 text"},
        {"an encoding iconv lacks", "Which?\n", {"--encoding", "NO-SUCH-CODE"}, nullptr,
         "--encoding \"NO-SUCH-CODE\" is not an encoding iconv knows"},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string out = dir + "/out" + std::to_string(++n);
        writeFile(dir + "/q.aiken", c.bytes);
        std::vector<std::string> args = {"import", dir + "/q.aiken", "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = itembank(args);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.stem == nullptr) {
            EXPECT_EQ(run.status, 1);
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(readFile(out + "/section1.items").find(std::string("stem:\n") + c.stem + "\n"),
                  std::string::npos)
            << readFile(out + "/section1.items");
        EXPECT_EQ(run.err.find("has no form in code page 437"), std::string::npos) << run.err;
    }
}

// Every reader quotes the file's own text in its messages (names,
// answers, identifiers, paths): ESC, the 8-bit CSI (alone, or as the
// character U+009B) and BEL reach the terminal as escapes, whichever reader.
TEST(Import, MessagesOfEveryReaderShowOutsideControlBytesAsEscapes) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const struct {
        const char* file;
        std::string content;
        const char* shown;
    } kCases[] = {
        {"/q.gift", "::n\xc2\x9b[2J\x1b[2J:: Who? {=a =b}\n", "n\\xc2\\x9b[2J\\x1b[2J"},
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
        EXPECT_EQ(run.status, 1) << c.file;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(proctor::printableText(line), line) << c.file;
        }
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.file << ": " << run.err;
    }
}

}  // namespace
}  // namespace itembank
