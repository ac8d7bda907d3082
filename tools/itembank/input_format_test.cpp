// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/input_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_files.h"
#include "tools/itembank/itembank_run_fixture.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::writeFile;

// Recognised content wins over the name: a questestinterop root makes items.dat QTI. Where the
// content does not settle it, the name does: the same Aiken text is Aiken in a .aiken file but
// only Text in a .txt file, and the GIFT line that opens with a <b> tag is not taken for XML.
TEST(InputFormat, TheContentTellsTheFormatBeforeTheName) {
    const struct {
        const char* name;
        std::string head;
        InputFormat format;
    } cases[] = {
        {"bank.xml", "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n<!-- question: 0 -->\n<quiz>",
         InputFormat::MoodleXml},
        {"export.txt", "<quiz>\n<question type=\"category\">", InputFormat::MoodleXml},
        {"items.dat", "<questestinterop xmlns=\"x\">", InputFormat::Qti},
        {"item.txt", "<qti-assessment-item identifier=\"a\">", InputFormat::Qti},
        {"course.imscc", std::string("PK\x03\x04", 4), InputFormat::Qti},
        {"course.bin", std::string("PK\x03\x04", 4), InputFormat::Qti},
        // A package that is not a zip is refused as a package, never read as GIFT.
        {"course.imscc", "Who? {=me}", InputFormat::Qti},
        {"course.imscp", "", InputFormat::Qti},
        {"broken.xml", "Who? {=me}", InputFormat::Qti},
        {"questions.gift", "<b>Who?</b> {=me ~you}", InputFormat::Gift},
        {"questions.txt", "<b>Who?</b> {=me ~you}", InputFormat::Text},
        {"questions.txt", "<?xml version=\"1.0\"?><bank/>", InputFormat::Qti},
        {"questions.aiken", "Who?\nA. me\nANSWER: A\n", InputFormat::Aiken},
        {"questions.txt", "Who?\nA. me\nANSWER: A\n", InputFormat::Text},
    };
    for (const auto& c : cases) {
        // The name and head are printed on failure because several rows share a name, and EXPECT
        // lets the remaining rows run.
        EXPECT_EQ(detectInputFormat(c.name, false, c.head), c.format) << c.name << ": " << c.head;
    }
    // The second argument marks a folder, which is QTI with neither an extension nor any content
    // to go by.
    EXPECT_EQ(detectInputFormat("package", true, ""), InputFormat::Qti);
}

TEST(InputFormat, ImportSaysWhichFormatItReadAndReadsAFolderAsAPackage) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const std::string fixtures =
        std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/";
    // Moodle XML under a .txt name, so the format can only have come from the content.
    writeFile(dir + "/moodle.txt",
              "<quiz><question type=\"truefalse\"><name><text>t</text></name><questiontext "
              "format=\"html\"><text>Ice floats.</text></questiontext><answer fraction=\"100\">"
              "<text>true</text></answer><answer fraction=\"0\"><text>false</text></answer>"
              "</question></quiz>");
    // Three formats in one run, two of them given as folders: each input must get its own "read
    // as" line, while the items are counted together.
    ToolRun run = itembank({"import", dir + "/moodle.txt", fixtures + "canvas_cartridge",
                            fixtures + "qti21_package", "-o", dir + "/src"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(dir + "/moodle.txt: read as Moodle XML\n"), std::string::npos)
        << run.err;
    EXPECT_NE(
        run.err.find(fixtures + "canvas_cartridge: read as an IMS Common Cartridge (QTI 1.2)\n"),
        std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(fixtures + "qti21_package: read as a QTI 2 package\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("5 items imported"), std::string::npos) << run.err;

    // Not a zip, though named as a cartridge: refused, not read as GIFT.
    writeFile(dir + "/course.imscc", "What? {=this ~that}\n");
    run = itembank({"import", dir + "/course.imscc", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    // rfind with position 0 can match only at the start, so this checks that the output begins
    // with the refusal.
    EXPECT_EQ(run.err.rfind(dir + "/course.imscc: not a readable zip package", 0), 0u) << run.err;
    // A folder that is no package says so.
    fs::create_directories(dir + "/empty");
    run = itembank({"import", dir + "/empty", "-o", dir + "/out"});
    EXPECT_EQ(run.status, 1);
    // An input that cannot be read is not counted as a skipped question, hence 0 skipped. The
    // comparison covers the whole output, so no "read as" line may come before the refusal.
    EXPECT_EQ(run.err, dir +
                           "/empty: a folder without imsmanifest.xml (a package folder has its "
                           "manifest at the top)\n0 items imported, 0 skipped\n");
    // Covers both refusals above, since they name the same output folder.
    EXPECT_FALSE(fs::exists(dir + "/out"));
}

}  // namespace
}  // namespace itembank
