// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "console/printable_text.h"
#include "tests/support/test_files.h"
#include "tools/itembank/commands/commands.h"
#include "tools/itembank/itembank_run_fixture.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// Builds a path under the source tree, not the working directory. PROCTOR_SOURCE_DIR must be set,
// because a std::string cannot be built from the null pointer getenv returns for an unset
// variable.
std::string fixture(const std::string& name) {
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The source folder packed as proctor new does: the items, then every
// other file as a DOS text file.
void packFolder(const std::string& src, const std::string& play) {
    // Each list is a whole argument vector, so its first element is the subcommand. The loop below
    // adds paths behind it, and the options go on last.
    std::vector<std::string> items = {"pack"}, texts = {"text"};
    // A directory_iterator gives entries in no specified order, so the item files may reach pack
    // in a different order on another machine.
    for (const auto& entry : fs::directory_iterator(src)) {
        // Only the .items extension chooses pack. PARMS.TXT falls in with the texts here and is
        // also handed to pack by name below, so it is used by both commands.
        const std::string path = entry.path().string();
        (entry.path().extension() == ".items" ? items : texts).push_back(path);
    }
    items.insert(items.end(), {"--parms", src + "/PARMS.TXT", "-o", play});
    texts.insert(texts.end(), {"-o", play});
    const ToolRun pack = itembank(items);
    // An ASSERT needs a function that returns void, and it leaves this helper only. The calling
    // test goes on after a failed pack, and its own later checks then fail too.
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

// Carries two text formats through the whole chain: import to a source folder, pack to a play
// folder, then a scripted run of the built CHOOSER. The results file that run leaves shows whether
// the right answers survived every step.
TEST(Import, GiftAndAikenBecomeATestThatPlaysHeadless) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const ToolRun run = itembank({"import", fixture("moodle_examples.gift"),
                                  fixture("moodle_examples.aiken"), "-o", dir + "/src"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("6 items imported, 5 skipped (1 section, 2 topics)"), std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(dir + "/src/CATNAMES"), "Grant\nGeography\n");
    // The leading newline pins the message to the start of a line. A counted warning stands for
    // choices of several questions, so it carries no file and line.
    EXPECT_NE(run.err.find("\nwarning: 12 choices have no explanation"), std::string::npos)
        << run.err;
    // With the count given, the single messages must be gone. Both forms together would report
    // each choice twice.
    EXPECT_EQ(run.err.find("choice A has no explanation"), std::string::npos);
    packFolder(dir + "/src", dir + "/play");
    // Section 1 in Test mode: all six answered right, then back to the menu.
    writeFile(dir + "/keys",
              "<Enter> 1 <Space> C <Enter> B <Enter> B <Enter> C <Enter> "
              "A <Enter> D <Enter> <Enter>\n");
    // The cd comes first because the key script and transcript paths are relative to the play
    // folder: ../keys is the file written just above. The two assignments before the program name
    // set variables for that one process, not for the test itself.
    const std::string command = "cd " + dir +
                                "/play && PROCTOR_KEYS=../keys "
                                "PROCTOR_TRANSCRIPT=../t.txt " +
                                std::getenv("PROCTOR_BIN_DIR") + "/CHOOSER >/dev/null 2>&1";
    // system returns a wait status rather than the exit code, which is why the next line unpacks
    // it with WEXITSTATUS.
    const int status = std::system(command.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 3);  // the key script ran out at the menu
    const std::string transcript = readFile(dir + "/t.txt");
    EXPECT_NE(transcript.find("Who's buried in Grant's tomb?"), std::string::npos);
    EXPECT_NE(transcript.find("Grant is _____ in Grant's tomb."), std::string::npos);
    // Four right in Grant, one in Geography (the Aiken item has no topic),
    // and no item missed.
    EXPECT_EQ(readFile(dir + "/play/SECTRES.1"), " 4 , 4 \r\n 1 , 1 \r\n$\r\n");
}

// Follows one question with overlong text through character conversion, wrapping and cutting, and
// checks both the layout written and the warnings that admit what was lost.
TEST(Import, TextIsLaidOutForTheScreenAndWhatDoesNotFitIsReported) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Eighteen words make 89 characters, enough for the choice to need a second line. The loop
    // below repeats them eight times with a space after each, 720 characters of feedback.
    const std::string longWords =
        "word word word word word word word word word word word word "
        "word word word word word word";
    std::string longFeedback;
    for (int i = 0; i < 8; ++i) longFeedback += longWords + " ";
    // The two kinds of character meet different ends. The curly quotes have a plain counterpart
    // and become straight ones, while the euro sign has none and turns into a question mark, which
    // alone calls for a warning.
    writeFile(dir + "/q.gift", "\u201CWhich\u201D \u20AC " + longWords + "? {=" + longWords + " #" +
                                   longFeedback + "~no}\n");
    const ToolRun run = itembank({"import", dir + "/q.gift", "-o", dir + "/src"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string source = readFile(dir + "/src/section1.items");
    EXPECT_NE(source.find("stem:\n|\"Which\" ? word word"), std::string::npos) << source;
    EXPECT_NE(source.find("choices:\n|A. word word"), std::string::npos);
    // The three spaces match the width of "A. ", so continued text lines up under the choice's
    // first word.
    EXPECT_NE(source.find("\n|   word word"), std::string::npos);  // a choice goes on indented
    // The first line of an explanation is left empty, and its text begins on the second.
    EXPECT_NE(source.find("explain A:\n|\n|word word"), std::string::npos);
    EXPECT_NE(run.err.find(dir + "/q.gift:1: warning: character \"\u20AC\" (U+20AC) has no "
                                 "form in code page 437: written as ?"),
              std::string::npos)
        << run.err;
    // The explanation is cut to its window, and the warning names the question.
    EXPECT_NE(run.err.find(dir + "/q.gift:1: warning: explanation A is longer than its window"),
              std::string::npos)
        << run.err;
    // Messages must lead the user to the question in the input. The written folder is the only
    // path given here that ends in src, so finding it would mean a message named the generated
    // file instead.
    EXPECT_EQ(run.err.find("/src/"), std::string::npos) << run.err;
}

// Numbers every sentence so that a test can see exactly where a text was cut. For example, a count
// of 2 with "Go" gives "Go 1. Go 2. ", with a space after the last one too.
std::string sentences(int count, const std::string& text) {
    std::string out;
    for (int i = 1; i <= count; ++i) out += text + " " + std::to_string(i) + ". ";
    return out;
}

// One item too long for a window never refuses the bank: an explanation is
// cut at a sentence, a stem hands its opening to the info window (paged
// when long), and what still cannot be shown (by the fitting or by the
// check of what was written) is skipped with the reason.
TEST(Import, ItemsTooLongForTheScreenAreFittedOrSkipped) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // A run of letters without a space or a full stop offers no sentence or word end to break at.
    // The stem of 1500 letters below is built the same way.
    const std::string longChoice(1000, 'x');
    writeFile(dir + "/q.gift", "Short? {=yes#" + sentences(40, "It is right for reason") +
                                   "~no}\n\n" + sentences(100, "The passage goes on") +
                                   "What is asked? (One answer.) {=this ~that}\n\n" +
                                   std::string(1500, 'w') + "? {=a ~b}\n\n" + "Long choices? {=" +
                                   longChoice + " ~b}\n\n" + "Plain? {=yes ~no}\n\n" +
                                   // The engine would find choice A in the stem.
                                   "If A is 3, what is A + 1? {=4 ~5}\n");
    const ToolRun run = itembank({"import", dir + "/q.gift", "-o", dir + "/src"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string source = readFile(dir + "/src/section1.items");
    // Five lines of the window's seven, ending at a whole sentence.
    EXPECT_NE(source.find("explain A:\n|\n|It is right for reason 1. It is right for reason 2."),
              std::string::npos)
        << source;
    // Of the forty sentences the twelfth is the last kept. The next heading follows directly, so
    // no part of sentence 13 is left behind.
    EXPECT_NE(source.find("reason 12.\nexplain B:"), std::string::npos) << source;
    EXPECT_NE(run.err.find(dir + "/q.gift:1: warning: explanation A is longer than its window"),
              std::string::npos)
        << run.err;
    // The stem keeps its question and what follows it; its opening is a
    // passage of 33 lines.
    EXPECT_NE(source.find(
                  "info: 1\nstem:\n|Read the passage (press I).\n|What is asked? (One answer.)\n"),
              std::string::npos)
        << source;
    // The number in the name ties the passage to its item: "info: 1" in the item file and FP.1
    // here must agree.
    const std::string passage = readFile(dir + "/src/FP.1");
    EXPECT_EQ(passage.substr(0, 40), "The passage goes on 1. The passage goes ");
    // Each line ends in a newline, the last included, so counting newlines counts lines.
    EXPECT_EQ(std::count(passage.begin(), passage.end(), '\n'), 33);
    // Sentence 100 is the last one generated. Finding it at the end of a line shows that a passage
    // is moved whole, unlike an explanation, which loses its tail.
    EXPECT_NE(passage.find("passage goes on 100.\n"), std::string::npos);
    EXPECT_NE(run.err.find(dir + "/q.gift:3: warning: the stem is too long"), std::string::npos);
    EXPECT_NE(run.err.find(dir + "/q.gift:5: skipped: too long for the item screen (the stem"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(dir + "/q.gift:7: skipped: too long for the item screen (the choices"),
              std::string::npos);
    // The search text stops at the row number, so the rest of the reason may be reworded without
    // breaking the test.
    EXPECT_NE(run.err.find(dir + "/q.gift:11: skipped: cannot be shown as written (choice A "
                                 "would be found on row 4"),
              std::string::npos);
    EXPECT_NE(run.err.find("3 items imported, 3 skipped (1 section, 0 topics)\n"
                           "  2 skipped: too long for the item screen\n"
                           "  1 skipped: cannot be shown as written\n"),
              std::string::npos)
        << run.err;
    // What was written packs as it stands, the long passage and all.
    packFolder(dir + "/src", dir + "/play");
    EXPECT_TRUE(fs::exists(dir + "/play/SECTDAT.1"));
}

// A bank larger than a test is refused, naming the two ways out; both work.
TEST(Import, ABankLargerThanATestIsSplitOrDrawnFrom) {
    // The bank has 180 + 4 * 80 = 500 questions. At 45 a section that is 11 full sections and 5
    // items over, so 12 sections against a limit of 10.
    const std::string dir = proctor::testing::makeTempDir(false);
    std::string bank;
    for (int topic = 1; topic <= 5; ++topic) {
        bank += "$CATEGORY: Topic " + std::to_string(topic) + "\n\n";
        // Topic 1 has 180 questions, the others 80.
        for (int q = 0; q < (topic == 1 ? 180 : 80); ++q) {
            // Every stem begins with its topic's tag, such as "T1 ", which lets the drawn items be
            // counted by topic further down.
            bank += "T" + std::to_string(topic) + " question " + std::to_string(q) +
                    "? {=right ~wrong}\n\n";
        }
    }
    writeFile(dir + "/big.gift", bank);
    ToolRun run = itembank({"import", dir + "/big.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("500 items make 12 sections; a test holds at most 10 (450 items of 45 "
                           "a section): --split lays them out as several tests, --draw N draws N "
                           "items from each section\nnothing was written\n"),
              std::string::npos)
        << run.err;
    // The summary speaks of items imported, so it must not appear after a refusal.
    EXPECT_EQ(run.err.find("imported"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir + "/out"));

    run = itembank({"import", dir + "/big.gift", "--split", "-o", dir + "/out"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The first test takes 450 items: all 180 + 3 * 80 = 420 of topics 1 to 4 and 30 of topic 5.
    // The other 50 of topic 5 fill the second test with sections of 45 and 5, hence one topic
    // there and a CATNAMES with a single line.
    EXPECT_NE(run.err.find("500 items imported, 0 skipped (2 tests: 10 sections, 5 topics; 2 "
                           "sections, 1 topic)"),
              std::string::npos)
        << run.err;
    EXPECT_TRUE(fs::exists(dir + "/out-1/section10.items"));
    EXPECT_TRUE(fs::exists(dir + "/out-2/section2.items"));
    EXPECT_FALSE(fs::exists(dir + "/out-2/section3.items"));
    EXPECT_EQ(readFile(dir + "/out-2/CATNAMES"), "Topic 5\n");

    // Runs one draw into its own folder and returns the section it wrote, so whole draws can be
    // compared as text. It uses EXPECT because ASSERT cannot stand in a lambda that returns a
    // value.
    const auto draw = [&](const std::string& seed, const std::string& out) {
        const ToolRun drawn = itembank(
            {"import", dir + "/big.gift", "--draw", "20", "--seed", seed, "-o", dir + "/" + out});
        EXPECT_EQ(drawn.status, 0) << drawn.err;
        return readFile(dir + "/" + out + "/section1.items");
    };
    const std::string first = draw("7", "a");
    EXPECT_EQ(draw("7", "b"), first);  // the same seed, the same items
    EXPECT_NE(draw("8", "c"), first);
    // The 500 items count as one pool here, not as twelve sections of 45. Twenty drawn from that
    // pool fill a single section.
    EXPECT_FALSE(fs::exists(dir + "/a/section2.items"));
    // 20 shared as the topics are: 180 of 500 is 7.2, 80 of 500 3.2 each.
    const auto drawnFrom = [&](const std::string& topic) {
        size_t n = 0;
        for (size_t at = first.find("|" + topic + " "); at != std::string::npos;
             at = first.find("|" + topic + " ", at + 1))
            ++n;
        return n;
    };
    // The whole parts of the shares add up to 7 + 4 * 3 = 19, one short of 20. All five fractions
    // tie at .2, and the item left over goes to the first topic, making 8.
    EXPECT_EQ(drawnFrom("T1"), 8u);
    for (const char* topic : {"T2", "T3", "T4", "T5"}) EXPECT_EQ(drawnFrom(topic), 3u) << topic;

    // A seed without a draw would have no effect, so it is refused rather than ignored.
    EXPECT_NE(itembank({"import", dir + "/big.gift", "--seed", "1", "-o", dir + "/x"})
                  .err.find("--seed goes with --draw N"),
              std::string::npos);
    // 46 is the first value above the range, since a section holds at most 45 items.
    EXPECT_NE(itembank({"import", dir + "/big.gift", "--draw", "46", "-o", dir + "/x"})
                  .err.find("--draw \"46\" is not 1-45"),
              std::string::npos);
}

// Warnings and skips of one kind are counted unless --verbose lists them,
// and every message names the question's own file and line.
TEST(Import, RepeatedMessagesAreCountedAndVerboseListsThem) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::string bank = questions(5);
    for (int i = 0; i < 4; ++i) bank += "Who? {=no one =nobody}\n\n";
    writeFile(dir + "/q.gift", bank);
    ToolRun run = itembank({"import", dir + "/q.gift", "-o", dir + "/counted"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Comparing the whole output also proves that nothing else is printed. The ten choices are two
    // for each of the five items imported; skipped questions add none.
    EXPECT_EQ(
        run.err,
        dir +
            "/q.gift: read as GIFT\n"
            "warning: 10 choices have no explanation (Tutor mode shows an empty window there); "
            "--verbose lists them\n"
            "5 items imported, 4 skipped (1 section, 0 topics)\n"
            "  4 skipped: a short-answer question\n"
            "  (--verbose lists every item skipped)\n");

    run = itembank({"import", dir + "/q.gift", "--verbose", "-o", dir + "/listed"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(dir + "/q.gift:1: warning: choice A has no explanation\n" + dir +
                           "/q.gift:1: warning: choice B has no explanation\n" + dir +
                           "/q.gift:3: warning: choice A has no explanation\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(dir + "/q.gift:17: skipped: a short-answer question"),
              std::string::npos);
    EXPECT_EQ(run.err.find("/listed"), std::string::npos) << run.err;
}

// The default of 45 splits fifty items into 45 and 5. With 20 a section they make 20, 20 and 10,
// so a third file appears.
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
    // Three questions would fit in one section by count. Two sections can only come from the
    // categories, and the second takes its category's name as title.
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
    // The last path part is "Basics" in both, which would merge two topics into one. One more part
    // is kept, giving "Algebra/Basics", and the parts both paths share are dropped.
    writeFile(dir + "/two.gift", "$CATEGORY: $course$/top/Algebra/Basics\n\n" + questions(1) +
                                     "$CATEGORY: $course$/top/Geometry/Basics\n\n" + questions(1));
    ToolRun run = itembank({"import", dir + "/two.gift", "-o", dir + "/a"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/a/CATNAMES"), "Algebra/Basics\nGeometry/Basics\n");
    // A category a question, fifty of them under five parents.
    std::string bank;
    for (int unit = 1; unit <= 50; ++unit) {
        // Integer division puts ten units in each part: unit 10 gives 19 / 10 = 1, unit 11 gives
        // 20 / 10 = 2 and unit 50 gives 59 / 10 = 5.
        bank += "$CATEGORY: top/Part " + std::to_string((unit + 9) / 10) + "/Unit " +
                std::to_string(unit) + "\n\nQuestion " + std::to_string(unit) +
                "? {=right ~wrong}\n\n";
    }
    writeFile(dir + "/units.gift", bank);
    run = itembank({"import", dir + "/units.gift", "-o", dir + "/b"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/b/CATNAMES"), "Part 1\nPart 2\nPart 3\nPart 4\nPart 5\n");
    // Fifty units exceed the 45 topics a test holds, so they fold into their five parents by
    // themselves. The warning tells the user that this happened and which option controls it.
    EXPECT_NE(
        run.err.find("warning: 50 categories made 5 topics, folded into their parents at "
                     "level 1 (a test holds at most 45; --topic-level N chooses the level)\n"),
        std::string::npos)
        << run.err;
    // A level the user names is obeyed and not folded further, so the same bank that passed above
    // is now refused at its 46th topic.
    run = itembank({"import", dir + "/units.gift", "--topic-level", "2", "-o", dir + "/c"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("category \"Unit 46\" is the 46th"), std::string::npos) << run.err;
    // Zero stands for the automatic choice inside ImportRequest, but it is not accepted on the
    // command line. It counts as a usage error, status 2, while a bank that cannot be imported
    // gives 1.
    EXPECT_EQ(
        itembank({"import", dir + "/units.gift", "--topic-level", "0", "-o", dir + "/d"}).status,
        2);
}

// Each stands where the screen has a fixed room for it.
TEST(Import, TitlesAndNamesAreCutToTheirPlaceOnTheScreen) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // One category name serves as topic and as section title, and the two have different room. The
    // topic keeps 25 characters and the title 20, each ending at a whole word.
    writeFile(dir + "/long.gift",
              "$CATEGORY: top/A very long category name that cannot fit anywhere at all\n\n" +
                  questions(1));
    const ToolRun run = itembank({"import", dir + "/long.gift", "--section-by", "category",
                                  "--title", std::string(90, 'T'), "-o", dir + "/out"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/out/CATNAMES"), "A very long category name\n");
    EXPECT_NE(readFile(dir + "/out/section1.items").find("\ntitle: A very long category\n"),
              std::string::npos);
    // Ninety letters without a space leave no word end to cut at, so the title is cut at exactly
    // 78 characters.
    EXPECT_EQ(readFile(dir + "/out/TITLE"), std::string(78, 'T') + "\n");
    for (const char* what : {"the test's title", "section 1's title", "the topic name"}) {
        // These warnings name the file without a line, because a title or topic belongs to no
        // single question.
        EXPECT_NE(run.err.find(dir + "/long.gift: warning: " + what), std::string::npos)
            << what << "\n"
            << run.err;
    }
    // What pack will read fits: check has nothing to say about the title.
    EXPECT_EQ(run.err.find("section1.items:3: warning: title"), std::string::npos) << run.err;
}

TEST(Import, RefusalsEndWithAFailingStatusAndWriteNothing) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Forty-six categories are one more than a test holds. Their names have no path, so there are
    // no parents to fold them into as in the units bank above.
    writeFile(dir + "/many.gift", questions(46, "Topic "));
    ToolRun run = itembank({"import", dir + "/many.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("category \"Topic 46\" is the 46th; a test holds at most 45"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(dir + "/out"));
    // The question's name carries an escape sequence that would clear a terminal. The expected
    // message shows its first byte spelled out as \x1b.
    writeFile(dir + "/none.gift", "::bad\x1b[2J:: Who? {=no one =nobody}\n");
    run = itembank({"import", dir + "/none.gift", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    // A reason that occurs once is printed in full with its origin instead of being counted. With
    // nothing imported, the summary also leaves out the sections and topics.
    EXPECT_EQ(run.err, dir + "/none.gift: read as GIFT\n" + dir +
                           "/none.gift:1 (bad\\x1b[2J): skipped: a short-answer question (no ~ "
                           "wrong answers)\n0 items imported, 1 skipped\n");
    EXPECT_EQ(itembank({"import", dir + "/none.gift", "--per-section", "50", "-o", "x"}).status, 2);
    // A folder already in use is left alone: its old files would be packed too.
    fs::create_directory(dir + "/used");
    writeFile(dir + "/used/section3.items", "section 3\n");
    writeFile(dir + "/one.gift", questions(1));
    run = itembank({"import", dir + "/one.gift", "-o", dir + "/used/"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(dir + "/used/: already there and not empty"), std::string::npos)
        << run.err;
    // Counts the entries left in the folder: still one, so the refusal neither added a file nor
    // removed the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir + "/used"), fs::directory_iterator()), 1);
    fs::create_directory(dir + "/empty");
    // A folder that exists but is empty is accepted. The output ends in a slash here as well,
    // which must not upset the name of the folder beside it checked below.
    EXPECT_EQ(itembank({"import", dir + "/one.gift", "-o", dir + "/empty/"}).status, 0);
    EXPECT_TRUE(fs::exists(dir + "/empty/section1.items"));
    EXPECT_FALSE(fs::exists(dir + "/empty.importing"));
}

// What reaches the source folder from a text input in each encoding, and
// what is said about it.
TEST(Import, TextInputsAreReadInTheirEncoding) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Some byte strings are split after a hex escape because such an escape takes every hex digit
    // that follows: "\xBFCu" would read the C as part of the number. The UTF-16 text is given with
    // its length, since a string built from a plain literal would end at the first zero byte.
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> options;
        const char* stem;     // the stem line in section1.items, or nullptr: refused
        const char* message;  // in the messages
        int refusal = 1;      // the status of a refusal: 2 for a usage error
    } kCases[] = {
        {"Windows-1252",
         "\xBF"
         "Cu\xE1l es la capital de Espa\xF1"
         "a?\nA. Madrid\nB. Roma\n"
         "ANSWER: A\n",
         {},
         "|\u00BFCu\u00E1l es la capital de Espa\u00F1"
         "a?",
         "q.aiken: warning: not UTF-8: read as Windows-1252"},
        {"a byte-order mark",
         "\xEF\xBB\xBFWhich?\nA. one\nB. two\nANSWER: B\n",
         {},
         "|Which?",
         "1 item imported"},
        {"named, with letters the code page lacks",
         "\xA3\xF3"
         "d\xBC to miasto?\nA. tak\nB. nie\nANSWER: A\n",
         {"--encoding", "ISO-8859-2"},
         "|L\u00F3"
         "dz to miasto?",
         "q.aiken: warning: letters code page 437 lacks are written in their nearest form: "
         "\u0141 \u2192 L, \u017A \u2192 z\n"},
        {"UTF-16 named",
         std::string("W\0h\0o\0?\0\n\0A\0.\0 \0x\0\n\0B\0.\0 \0y\0\n\0"
                     "A\0N\0S\0W\0E\0R\0:\0 \0A\0\n\0",
                     48),
         {"--encoding", "UTF-16LE"},
         "|Who?",
         "1 item imported"},
        {"not of the named encoding",
         "Which?\n\xFF\n",
         {"--encoding", "UTF-8"},
         nullptr,
         "q.aiken:2: not UTF-8 text"},
        {"an encoding iconv lacks",
         "Which?\n",
         {"--encoding", "NO-SUCH-CODE"},
         nullptr,
         "--encoding \"NO-SUCH-CODE\" is not an encoding iconv knows",
         2},
    };
    int n = 0;
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        // Each case needs a folder of its own, because import refuses one that already holds
        // files. The input file is simply overwritten.
        const std::string out = dir + "/out" + std::to_string(++n);
        writeFile(dir + "/q.aiken", c.bytes);
        std::vector<std::string> args = {"import", dir + "/q.aiken", "-o", out};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ToolRun run = itembank(args);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        if (c.stem == nullptr) {
            EXPECT_EQ(run.status, c.refusal);
            // A refused import leaves no section file, so the checks on the stem do not apply.
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.err;
        // The stem must fill its line exactly, from the heading to the newline. A byte-order mark
        // left in front or a wrongly decoded letter would make the search fail.
        EXPECT_NE(readFile(out + "/section1.items").find(std::string("stem:\n") + c.stem + "\n"),
                  std::string::npos)
            << readFile(out + "/section1.items");
        // Holds for every accepted case: a letter with a near form is written in that form and
        // must not end up as a question mark.
        EXPECT_EQ(run.err.find("has no form in code page 437"), std::string::npos) << run.err;
    }
}

// A FIFO (or a link to one) given as the input would hang the read: each
// reader refuses it at once by name.
TEST(Import, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // The three names stand for different kinds of input: a text bank, a zipped package and a
    // single XML item.
    for (const char* name : {"/bank.gift", "/bank.zip", "/item.xml"}) {
        // Opening a FIFO for reading waits until some process opens it for writing, and none does
        // here. A reader that opened its input before checking it would therefore hang the test
        // rather than fail it.
        ASSERT_EQ(::mkfifo((dir + name).c_str(), 0600), 0);
        // The link has a name ending in .link, so the check must look at what the path leads to
        // and not at the name.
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
    // The bytes C2 9B are the UTF-8 form of U+009B, while the last case holds a lone 9B, which is
    // not valid UTF-8. The third member is the text as it must appear, with its backslashes
    // doubled for the compiler.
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
    // Made before the loop because the last case writes its manifest inside it.
    fs::create_directory(dir + "/pkg");
    for (const auto& c : kCases) {
        writeFile(dir + c.file, c.content);
        const ToolRun run = itembank({"import", dir + c.file, "-o", dir + "/out"});
        EXPECT_EQ(run.status, 1) << c.file;
        std::istringstream lines(run.err);
        for (std::string line; std::getline(lines, line);) {
            // A line that printableText returns unchanged holds nothing it would still escape. The
            // output is split into lines first so that the newlines between messages are not put
            // to this test.
            EXPECT_EQ(proctor::printableText(line), line) << c.file;
        }
        // The check above would also pass if the bytes were silently dropped or the name left out.
        // This one requires the quoted text itself, with its escapes written out.
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.file << ": " << run.err;
    }
}

}  // namespace
}  // namespace itembank
