// SPDX-License-Identifier: MIT
#include "tools/itembank/commands/commands.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "common/section_format.h"
#include "tests/support/test_files.h"
#include "tools/itembank/itembank_run_fixture.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// Runs the itembank command line in temporary directories and compares its status, its messages
// and the files it leaves. Many tests pack this one-item source, whose frames and accents lie
// outside ASCII but have places in code page 437. readItems decodes a packed index and data file
// with the proctor readers, and expectSameItems compares two such results, so a round trip can be
// judged by content as well as by bytes. The source is 19 lines long, and tests that append to it
// rely on that for the line numbers they expect.
const char* const kSection =
    "section 2\n"
    "title: Tables ═\n"
    "item 5\n"
    "key: B\n"
    "category: 1\n"
    "stem:\n"
    "|   ┌──────┬──────┐\n"
    "|   │ café │ naïve│\n"
    "|   └──────┴──────┘\n"
    "|Which word has the accent on the e?\n"
    "choices:\n"
    "|A. naïve\n"
    "|B. café\n"
    "explain A:\n"
    "|\n"
    "|No: the accent of naïve is on the i.\n"
    "explain B:\n"
    "|\n"
    "|Yes: the é of café.\n";

// Decodes the two files of one section. The index comes first because its itemCount tells how many
// records to read, and the phrase table comes before the records because each record is read with
// it. One budget is carried through the phrase table and the records.
std::vector<proctor::ItemRecord> readItems(const std::string& dir, char digit) {
    proctor::TextReader reader(dir + "/SECTIDX." + digit);
    const proctor::SectionIndex index = proctor::readSectionIndex(reader);
    proctor::MemoryByteSource source(readFile(dir + "/SECTDAT." + digit));
    proctor::SectionBudget budget;
    const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
    std::vector<proctor::ItemRecord> items;
    for (int k = 0; k < index.itemCount; ++k)
        items.push_back(proctor::readItemRecord(source, phrases, budget));
    // Bytes left after the last record would mean that index and data disagree. EXPECT is used
    // because the ASSERT macros cannot stand in a function that returns a value.
    EXPECT_TRUE(source.atEnd());
    return items;
}

void expectSameItems(const std::vector<proctor::ItemRecord>& a,
                     const std::vector<proctor::ItemRecord>& b) {
    // The sizes must agree before the loop indexes both lists. A failure here leaves only this
    // helper; the calling test goes on.
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].storedNumber, b[k].storedNumber);
        EXPECT_EQ(a[k].answerKey, b[k].answerKey);
        EXPECT_EQ(a[k].category, b[k].category);
        EXPECT_EQ(a[k].infoCode, b[k].infoCode);
        EXPECT_EQ(a[k].stem, b[k].stem);
        EXPECT_EQ(a[k].choiceBlock, b[k].choiceBlock);
        EXPECT_EQ(a[k].explanations, b[k].explanations);
    }
}

TEST(Commands, PackWritesBothFilesAndUnpackGivesTheSameItemsBack) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/s.items", kSection);
    const ToolRun pack = itembank({"pack", dir + "/s.items", "-o", dir + "/out"});
    EXPECT_EQ(pack.err, "");
    ASSERT_EQ(pack.status, 0);
    // The index has eight lines, each ended by CR LF, and the ═ of the title is the single byte
    // CD.
    EXPECT_EQ(readFile(dir + "/out/SECTIDX.2"),
              "Tables \xCD\r\n 1\r\n 0\r\n 0\r\n 0\r\n 0 \r\n 0 \r\nNew\r\n");

    const std::vector<proctor::ItemRecord> items = readItems(dir + "/out", '2');
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].storedNumber, 5);
    // Key letters count from 1, so B is stored as 2.
    EXPECT_EQ(items[0].answerKey, 2);
    // The source's leading bar is gone, but the three blanks after it stay. Each frame character
    // has become one byte: a corner DA, six times C4, the junction C2, six times C4 and the corner
    // BF.
    EXPECT_EQ(items[0].stem[0], "   \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xC4\xBF");
    // The closing "$$" is not in the source; packing adds it. The ï becomes 8B and the é becomes
    // 82.
    EXPECT_EQ(items[0].choiceBlock, (std::vector<std::string>{"A. na\x8Bve", "B. caf\x82", "$$"}));

    ASSERT_EQ(itembank({"unpack", dir + "/out", "-o", dir + "/back.items"}).status, 0);
    ASSERT_EQ(itembank({"pack", dir + "/back.items", "-o", dir + "/again"}).status, 0);
    // Unpacked text packed again must give the same data file byte for byte. The decoded items are
    // compared as well, so that a difference is shown by field.
    EXPECT_EQ(readFile(dir + "/again/SECTDAT.2"), readFile(dir + "/out/SECTDAT.2"));
    expectSameItems(readItems(dir + "/again", '2'), items);
}

TEST(Commands, PackRefusesItemsThatFailTheCheckAndWritesNothing) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/bad.items", std::string(kSection) +
                                      "item 6\nkey: C\ncategory: 1\nchoices:\n"
                                      "|A. one\n|B. two €\n");
    const ToolRun pack = itembank({"pack", dir + "/bad.items", "-o", dir + "/out"});
    EXPECT_EQ(pack.status, 1);
    // The messages are not sorted by line: 25 comes before 21 and 20. The whole text is compared,
    // so a change in the order of the checks shows up here.
    EXPECT_EQ(pack.err, dir + "/bad.items:25: character \"€\" (U+20AC) is not in code page 437\n" +
                            dir + "/bad.items:21: key C is outside the choices found (A-B)\n" +
                            dir + "/bad.items:20: warning: choice A has no explanation\n" + dir +
                            "/bad.items:20: warning: choice B has no explanation\n");
    // Not even the output directory may be made for a source with errors.
    EXPECT_FALSE(fs::exists(dir + "/out"));
    EXPECT_EQ(itembank({"check", dir + "/bad.items"}).status, 1);
}

// A warning met again and again is one line with its count; --verbose
// lists them, --quiet keeps to errors.
TEST(Commands, CheckCountsRepeatedWarnings) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::string source = "section 1\ntitle: Plain\n";
    for (int k = 1; k <= 2; ++k) {
        source += "item " + std::to_string(k) + "\nkey: A\ncategory: 0\nstem:\n|Which?\n" +
                  "choices:\n|A. one\n|B. two\n";
    }
    writeFile(dir + "/s.items", source);
    // The same source is checked with each set of options; only the printing may differ.
    const struct {
        std::vector<std::string> options;
        std::string err;
    } cases[] = {
        {{},
         "warning: 4 choices have no explanation (Tutor mode shows an empty window "
         "there); --verbose lists them\n"},
        {{"--verbose"},
         dir + "/s.items:3: warning: choice A has no explanation\n" + dir +
             "/s.items:3: warning: choice B has no explanation\n" + dir +
             "/s.items:11: warning: choice A has no explanation\n" + dir +
             "/s.items:11: warning: choice B has no explanation\n"},
        {{"--quiet"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"check", dir + "/s.items"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = itembank(args);
        // Warnings alone leave the status at 0, however they are shown.
        EXPECT_EQ(run.status, 0) << testing::PrintToString(c.options);
        EXPECT_EQ(run.err, c.err) << testing::PrintToString(c.options);
    }
}

TEST(Commands, TwoSourcesForOneFileDigitAreRefused) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/a.items", kSection);
    writeFile(dir + "/b.items", kSection);
    const ToolRun pack = itembank({"pack", dir + "/a.items", dir + "/b.items", "-o", dir + "/out"});
    EXPECT_EQ(pack.status, 1);
    EXPECT_EQ(pack.err,
              dir + "/b.items:1: section 2 writes SECTIDX.2 as " + dir + "/a.items does\n");
}

TEST(Commands, TextMakesDosFilesOrNothing) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/NOTICE.1", "╔══╗\n║ Hi ║\n╚══╝\n");
    // The last line has no line end, and the DOS file must not gain one: the line feed between the
    // names becomes CR LF and "Ratios" ends the file.
    writeFile(dir + "/CATNAMES", "Fractions\nRatios");
    ASSERT_EQ(itembank({"text", dir + "/NOTICE.1", dir + "/CATNAMES", "-o", dir + "/dos"}).status,
              0);
    EXPECT_EQ(readFile(dir + "/dos/NOTICE.1"),
              "\xC9\xCD\xCD\xBB\r\n\xBA Hi \xBA\r\n\xC8\xCD\xCD\xBC\r\n");
    EXPECT_EQ(readFile(dir + "/dos/CATNAMES"), "Fractions\r\nRatios");

    writeFile(dir + "/TITLE", "Price: 5 €\n");
    // CATNAMES is good and comes first, yet it must not be written either: one faulty file holds
    // back the whole run.
    const ToolRun bad = itembank({"text", dir + "/CATNAMES", dir + "/TITLE", "-o", dir + "/dos2"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, dir + "/TITLE:1: character \"€\" (U+20AC) is not in code page 437\n");
    EXPECT_FALSE(fs::exists(dir + "/dos2"));

    // The programs open files without regard to case: LOGO and logo are one file to them.
    fs::create_directories(dir + "/a");
    // Two directories are needed so that both spellings can exist even where the host's own file
    // names ignore case.
    fs::create_directories(dir + "/b");
    writeFile(dir + "/a/LOGO", "first\n");
    writeFile(dir + "/b/logo", "second\n");
    const ToolRun clash = itembank({"text", dir + "/a/LOGO", dir + "/b/logo", "-o", dir + "/dos3"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_EQ(clash.err,
              dir + "/b/logo: writes logo (one DOS name with LOGO) as " + dir + "/a/LOGO does\n");
    EXPECT_FALSE(fs::exists(dir + "/dos3"));
}

// A usage error is refused with status 2 before anything is read or
// written, a fault of what is read with status 1.
TEST(Commands, CommandLineFaultsAreReportedWithTheirStatus) {
    // The err text is only the start of what is expected, so a row can stop before words that
    // vary, such as the system's reason after "cannot read: ". An empty err therefore matches
    // anything. Usage rows name files that are not made here, so status 2 in place of 1 shows that
    // the options were refused before any reading.
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{"--help"}, 0, ""},
        {{"pack", "--help"}, 0, ""},
        {{"help"}, 0, ""},
        {{}, 2, "usage: itembank COMMAND ARGS..."},
        {{"frobnicate"},
         2,
         "itembank: unknown command \"frobnicate\"\nusage: itembank COMMAND ARGS...\n"
         "Try 'itembank --help' for more.\n"},
        {{"unpakc", "d"}, 2, "itembank: unknown command \"unpakc\"; did you mean \"unpack\"?\n"},
        {{"pack", "x.items"},
         2,
         "itembank pack: -o is needed\nusage: itembank pack SOURCE... -o DIR"},
        {{"pack", "-o"}, 2, "itembank pack: option '-o' needs a value\n"},
        {{"check", "--loud", "x"}, 2, "itembank check: unknown option '--loud'\n"},
        {{"check", "x", "--qiuet"},
         2,
         "itembank check: unknown option '--qiuet'; did you mean '--quiet'?\n"},
        {{"check"}, 2, "itembank check: nothing to read\n"},
        // An option of another command is refused, not ignored.
        {{"export", "x.items", "--format", "gift", "--section", "3", "-o", "x.gift"},
         2,
         "itembank export: unknown option '--section' (an option of itembank unpack)\n"
         "usage: itembank export SOURCE... --format gift|qti -o OUT\n"
         "Try 'itembank export --help' for more.\n"},
        {{"check", "x.items", "--title", "x", "--format", "qti", "--per-section", "7"},
         2,
         "itembank check: unknown option '--title' (an option of itembank complete)\n"},
        {{"check", "/nonexistent/x.items"}, 1, "/nonexistent/x.items: cannot read: "},
        {{"unpack", "/nonexistent", "-o", "x"}, 1, "/nonexistent: not a directory\n"},
        {{"unpack", "d", "-o", "x", "--section", "11"},
         2,
         "itembank unpack: --section \"11\" is not a section number (1-10)\n"},
        {{"unpack", "d", "-o", "x", "--section", "0"},
         2,
         "itembank unpack: --section \"0\" is not a section number (1-10)\n"},
    };
    for (const Case& c : cases) {
        const ToolRun run = itembank(c.args);
        EXPECT_EQ(run.status, c.status) << testing::PrintToString(c.args);
        // Cut to the length of the expected text, which makes this a comparison of beginnings.
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        // Help that was asked for goes to the output stream with status 0; the row without
        // arguments gets its help on the error stream with status 2.
        if (c.status == 0) {
            EXPECT_NE(run.out.find("usage: itembank"), std::string::npos);
        }
    }
}

TEST(Commands, UnpackOfDamagedSectionFilesNamesTheFileOnce) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/s.items", kSection);
    // A good pair is packed first, and below only its index is overwritten, so the message must
    // come from the index.
    ASSERT_EQ(itembank({"pack", dir + "/s.items", "-o", dir + "/out"}).status, 0);
    const std::string index = dir + "/out/SECTIDX.2";
    // The first index stops after two of its eight lines. The second has all eight, but 99999 lies
    // beyond the 32767 that a signed 16-bit number can hold.
    const std::pair<std::string, std::string> cases[] = {
        {"Tables\r\n 1\r\n",
         index + ": the file ends before its eighth line (error 62, input past end of file)\n"},
        {"Tables\r\n 99999\r\n 0\r\n 0\r\n 0\r\n 0 \r\n 0 \r\nNew\r\n",
         index + ": error 6 (overflow): a number beyond -32768 to 32767\n"},
    };
    for (const auto& [bytes, message] : cases) {
        writeFile(index, bytes);
        const ToolRun run = itembank({"unpack", dir + "/out", "-o", dir + "/back.items"});
        EXPECT_EQ(run.status, 1);
        // Compared whole, not by its beginning, so a file name printed twice would fail.
        EXPECT_EQ(run.err, message);
    }
}

TEST(Commands, UnpackOfOneSectionSaysWhichFileIsMissing) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/s.items", kSection);
    ASSERT_EQ(itembank({"pack", dir + "/s.items", "-o", dir + "/out"}).status, 0);
    // The directory and the output stay the same from call to call; only the section asked for
    // changes.
    const auto unpack = [&](const char* section) {
        return itembank({"unpack", dir + "/out", "--section", section, "-o", dir + "/b.items"});
    };
    // Neither file of section 3 exists, which is worded differently from the half pair made next
    // by removing the data file of section 2.
    EXPECT_EQ(unpack("3").err, dir + "/out: no SECTIDX.3 or SECTDAT.3\n");
    fs::remove(dir + "/out/SECTDAT.2");
    const ToolRun run = unpack("2");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, dir + "/out: SECTIDX.2 is there but not SECTDAT.2\n");
}

// The sample test of the repository survives pack, unpack and pack again.
TEST(Commands, SampleSourcesRoundTrip) {
    const char* root = std::getenv("PROCTOR_SOURCE_DIR");
    // Must stop the test when the variable is unset: building a std::string from a null pointer is
    // undefined.
    ASSERT_NE(root, nullptr);
    const std::string src = std::string(root) + "/sample/src";
    std::vector<std::string> sources;
    for (const auto& entry : fs::directory_iterator(src)) {
        if (entry.path().extension() == ".items") sources.push_back(entry.path().string());
    }
    ASSERT_FALSE(sources.empty()) << "no .items file in " << src;
    // A directory is walked in no fixed order; sorting gives pack the same order of sources on
    // each run.
    std::sort(sources.begin(), sources.end());
    const std::string dir = proctor::testing::makeTempDir(false);

    std::vector<std::string> pack = {"pack", "-o", dir + "/first"};
    // The sample's PARMS.TXT is optional; when present, it bounds the sections and categories of
    // the first pack.
    if (fs::exists(src + "/PARMS.TXT")) pack.insert(pack.end(), {"--parms", src + "/PARMS.TXT"});
    pack.insert(pack.end(), sources.begin(), sources.end());
    const ToolRun first = itembank(pack);
    ASSERT_EQ(first.status, 0) << first.err;
    ASSERT_EQ(itembank({"unpack", dir + "/first", "-o", dir + "/unpacked"}).status, 0);

    // The unpacked sources lie in a directory of their own, without the files that stood beside
    // the originals. --data names the old directory as the second place to look for them.
    std::vector<std::string> again = {"pack", "-o", dir + "/again", "--data", src};
    for (const auto& entry : fs::directory_iterator(dir + "/unpacked")) {
        again.push_back(entry.path().string());
    }
    const ToolRun second = itembank(again);
    ASSERT_EQ(second.status, 0) << second.err;
    // Goes through what the first pack wrote, so a file missing from the second shows up as a
    // difference, but an extra one there does not.
    for (const auto& entry : fs::directory_iterator(dir + "/first")) {
        const std::string name = entry.path().filename().string();
        EXPECT_EQ(readFile(dir + "/again/" + name), readFile(entry.path().string())) << name;
        // Only names that begin with "SECTDAT." are decoded, which takes each section once. The
        // last character of the name is the file digit that readItems wants.
        if (name.rfind("SECTDAT.", 0) == 0) {
            expectSameItems(readItems(dir + "/again", name.back()),
                            readItems(dir + "/first", name.back()));
        }
    }
}

}  // namespace
}  // namespace itembank

namespace itembank {
namespace {

// The index makes a section visible: when the data cannot be written, the
// old index must still stand beside the old data.
TEST(Commands, PackWritesTheIndexOnlyAfterTheData) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/s.items", kSection);
    // A directory under the data file's name makes that write fail, while the index beside it
    // could still be replaced. Writing the index first would lose the old one and fail the last
    // check.
    fs::create_directories(dir + "/out/SECTDAT.2");  // cannot be replaced by a file
    writeFile(dir + "/out/SECTIDX.2", "old index\r\n");
    const ToolRun pack = itembank({"pack", dir + "/s.items", "-o", dir + "/out"});
    EXPECT_EQ(pack.status, 1);
    // Only part of the message is looked for, since the path stands before it.
    EXPECT_NE(pack.err.find("SECTDAT.2: cannot write"), std::string::npos) << pack.err;
    EXPECT_EQ(readFile(dir + "/out/SECTIDX.2"), "old index\r\n");
}

// Unpack replaces its output as every writer does: never through a fixed
// name that something else may already stand on.
TEST(Commands, UnpackWritesThroughTheAtomicWriter) {
    const std::string dir = proctor::testing::makeTempDir(false);
    writeFile(dir + "/s.items", kSection);
    ASSERT_EQ(itembank({"pack", dir + "/s.items", "-o", dir + "/out"}).status, 0);
    writeFile(dir + "/victim", "keep me");
    // The link stands on a plain temporary name for the output. A writer that opened that name
    // would follow the link and overwrite the file it points to, so its text must be unchanged
    // afterwards.
    fs::create_symlink(dir + "/victim", dir + "/back.items.tmp");
    const ToolRun run = itembank({"unpack", dir + "/out", "-o", dir + "/back.items"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/victim"), "keep me");
    // The output must be complete as well: kSection's section number opens the unpacked source.
    EXPECT_EQ(readFile(dir + "/back.items").substr(0, 10), "section 2\n");
    for (const auto& entry : fs::directory_iterator(dir)) {
        // Names beginning with ".~" are taken as the writer's temporary files; none may remain
        // after success.
        EXPECT_NE(entry.path().filename().string().substr(0, 2), ".~") << "temporary file left";
    }
}

TEST(Commands, MessagesShowOutsideBytesAsEscapes) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // kSection ends with a line feed, so these control bytes form a line of their own, which is
    // refused and quoted in the message.
    writeFile(dir + "/s.items", std::string(kSection) + "\x1b]52;c;aGk=\x07\x1b[2J\n");
    const ToolRun check = itembank({"check", dir + "/s.items"});
    EXPECT_EQ(check.status, 1);
    // Two checks are needed: no raw escape byte may come through, and the quoted line must still
    // be there in its visible form, not dropped.
    EXPECT_EQ(check.err.find('\x1b'), std::string::npos) << check.err;
    EXPECT_NE(check.err.find("\"\\x1b]52;c;aGk=\\x07\\x1b[2J\""), std::string::npos) << check.err;
    // The same holds for words of the command line, which are quoted before any file is read.
    const ToolRun unknown = itembank({"\x1b[31mpack"});
    EXPECT_EQ(unknown.err,
              "itembank: unknown command \"\\x1b[31mpack\"\nusage: itembank COMMAND "
              "ARGS...\nTry 'itembank --help' for more.\n");
}

}  // namespace
}  // namespace itembank
