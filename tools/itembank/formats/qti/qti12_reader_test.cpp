// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/qti/qti12_reader.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <list>

#include "tests/support/test_files.h"
#include "tools/itembank/formats/qti/qti_reader.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Runs the QTI 1.2 import over whole exports: a Canvas cartridge in three wrappings, a Blackboard
// pool, and small packages put together on the spot. Packages go through readQti, so that finding
// the manifest and choosing the reader are tested along with the parsing; one test hands the
// pool's bytes straight to readQti12. The checks compare what lands in the ImportLog and the
// format name that comes back. Each read gets a fresh log, since the expected counts start from
// zero. PROCTOR_SOURCE_DIR must be set, or there is no path to build the fixtures' names from.
std::string fixture(const std::string& name) {
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The fixture folder zipped, its files under `top` inside the zip.
std::string zipFolder(const std::string& folder, const std::string& zipName,
                      const std::string& top = "") {
    const std::string path = proctor::testing::makeTempDir(false) + "/" + zipName;
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    // With a last argument of 0, zip_source_buffer neither copies nor frees its buffer, and libzip
    // reads it only at zip_close. A list leaves the earlier strings where they are as it grows; a
    // vector could move them and leave their sources pointing at freed memory.
    std::list<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        contents.push_back(proctor::testing::readFile(entry.path().string()));
        zip_source_t* source =
            zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        // Relative to the folder and with forward slashes, as zip names are: with "export/" as
        // `top`, the manifest becomes "export/imsmanifest.xml".
        const std::string name = top + fs::relative(entry.path(), folder).generic_string();
        zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    }
    // The archive is written here, so `contents` has to live until this call returns.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// What the cartridge must give however it is wrapped. A failed ASSERT returns from this function
// only: it guards the indexing that follows it, and the caller still goes on to the next wrapping.
void expectCanvasCartridge(const ImportLog& log, const std::string& format) {
    EXPECT_EQ(format, "an IMS Common Cartridge (QTI 1.2)");
    EXPECT_EQ(log.title, "Plants quiz");
    // Canvas's own copy of the quiz is read, not the cartridge's too.
    ASSERT_EQ(log.items.size(), 3u);
    const ImportedItem& leaves = log.items[0];
    EXPECT_EQ(leaves.section, "Leaves");
    EXPECT_EQ(leaves.stem, (Lines{"What makes leaves green?"}));
    // The "<" has to come through as a character of the text and not be taken for the start of a
    // tag.
    EXPECT_EQ(leaves.choices, (Lines{"Water", "Chlorophyll", "Salt < sugar"}));
    EXPECT_EQ(leaves.key, 1);
    // Feedback for all with the key's, then each choice's, the right
    // answer's and the wrong answers'.
    EXPECT_EQ(leaves.explanations, (std::vector<Lines>{{"Water has no colour.", "Not quite."},
                                                       {"Think of the colour.", "Yes."},
                                                       {"Not quite."}}));
    const ImportedItem& roots = log.items[1];
    EXPECT_EQ(roots.section, "Roots");
    EXPECT_EQ(roots.choices, (Lines{"True", "False"}));
    EXPECT_EQ(roots.key, 0);
    // A question bank's name is its questions' topic; a section drawing from
    // it is no skip, one drawing from a bank not exported is.
    const ImportedItem& soil = log.items[2];
    EXPECT_EQ(soil.category, "Soil and water");
    EXPECT_EQ(soil.key, 1);
    ASSERT_EQ(log.skips.size(), 3u);
    // Only the end is compared, since a message starts with where the item came from, and that
    // differs between the three wrappings.
    EXPECT_TRUE(log.skips[0].ends_with("(q2): skipped: a multiple answers question"))
        << log.skips[0];
    EXPECT_TRUE(log.skips[1].ends_with("(q4): skipped: an essay question")) << log.skips[1];
    EXPECT_TRUE(log.skips[2].ends_with(
        "(Drawn): skipped: questions drawn from a question bank as the quiz is shown; the bank "
        "itself comes in when the export holds it"))
        << log.skips[2];
}

TEST(Qti12Reader, ACanvasCartridgeIsReadAsImsccZipWithATopFolderAndAsAFolder) {
    const std::string folder = fixture("canvas_cartridge");
    ImportLog imscc, nested, unpacked;
    // The log goes in by reference and readQti has finished before the body runs, so the body sees
    // a filled log whichever argument is evaluated first.
    expectCanvasCartridge(imscc, readQti(zipFolder(folder, "course.imscc"), imscc));
    expectCanvasCartridge(nested, readQti(zipFolder(folder, "course.zip", "export/"), nested));
    expectCanvasCartridge(unpacked, readQti(folder, unpacked));
    EXPECT_TRUE(imscc.warnings.empty());
}

TEST(Qti12Reader, BlackboardItemsComeInWithTheSourcesKeyAndTheRestIsSkippedWithAReason) {
    const std::string file = fixture("blackboard_pool.xml");
    ImportLog log;
    // The path serves as the origin, which is why the expected messages below begin with `file`.
    readQti12(file, proctor::testing::readFile(file), log);
    ASSERT_EQ(log.items.size(), 2u);
    // Blackboard's names of its own words become the words.
    EXPECT_EQ(log.items[0].stem, (Lines{"Is the sea salty?"}));
    EXPECT_EQ(log.items[0].choices, (Lines{"Yes", "No"}));
    EXPECT_EQ(log.items[0].key, 0);
    EXPECT_EQ(log.items[0].explanations, (std::vector<Lines>{{"Right."}, {"Wrong.", "Taste it."}}));
    // The blank choice is left out; the key follows its choice.
    EXPECT_EQ(log.items[1].stem, (Lines{"Pick the mammal: [image: whale.png]"}));
    EXPECT_EQ(log.items[1].choices, (Lines{"Shark", "Whale"}));
    EXPECT_EQ(log.items[1].key, 1);
    EXPECT_EQ(log.warnings,
              (Lines{file + " (blank): warning: an image is shown as \"[image: whale.png]\"",
                     file + " (blank): warning: a choice without text is left out"}));
    // Compared as a whole list: the order counts, and a seventh skip would fail as surely as a
    // missing one.
    const Lines skips = {
        file + " (typed): skipped: a typed answer, not a choice of answers",
        file + " (many): skipped: more than one choice may be chosen",
        file + " (two): skipped: 2 choices score points (one right answer can be held)",
        file + " (both): skipped: the right answer is a combination of choices",
        file + " (none): skipped: no choice scores points, so none is right",
        file + " (elsewhere): skipped: the answer that scores, \"z\", is none of the choices",
    };
    EXPECT_EQ(log.skips, skips);
}

TEST(Qti12Reader, AManifestNamingAMissingFileStillFindsTheQuizAndAnEmptyPackageSaysWhy) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // The href is percent-encoded and the file on disk has an underscore for the space, so neither
    // "My%20Quiz.xml" nor the decoded "My Quiz.xml" is there to be read.
    const std::string manifest =
        "<manifest><resources><resource identifier=\"r\" type=\"imsqti_xmlv1p1\" "
        "href=\"My%20Quiz.xml\"><file href=\"My%20Quiz.xml\"/></resource></resources></manifest>";
    fs::create_directories(dir + "/respondus");
    proctor::testing::writeFile(dir + "/respondus/imsmanifest.xml", manifest);
    fs::copy_file(fixture("blackboard_pool.xml"), dir + "/respondus/My_Quiz.xml");
    ImportLog log;
    EXPECT_EQ(readQti(zipFolder(dir + "/respondus", "quiz.zip"), log), "a QTI 1.2 package");
    EXPECT_EQ(log.items.size(), 2u);
    // The replacement has to be reported ahead of the warnings of the items read from it.
    EXPECT_NE(log.warnings.front().find("warning: the manifest names My Quiz.xml, which is not in "
                                        "the package; read My_Quiz.xml instead"),
              std::string::npos)
        << log.warnings.front();

    // Blackboard's own pool export: the file named by bb:file, a .dat.
    fs::create_directories(dir + "/pool");
    // The resource has no href, so bb:file is the one attribute that names the file. The exact
    // count of warnings below shows that the file was found without a word about a replacement.
    proctor::testing::writeFile(
        dir + "/pool/imsmanifest.xml",
        "<manifest xmlns:bb=\"http://www.blackboard.com/content-packaging/\"><resources>"
        "<resource bb:file=\"res00001.dat\" bb:title=\"Seas\" identifier=\"res00001\" "
        "type=\"assessment/x-bb-qti-pool\"/></resources></manifest>");
    fs::copy_file(fixture("blackboard_pool.xml"), dir + "/pool/res00001.dat");
    ImportLog pool;
    EXPECT_EQ(readQti(zipFolder(dir + "/pool", "pool.zip"), pool), "a QTI 1.2 package");
    EXPECT_EQ(pool.items.size(), 2u);
    EXPECT_EQ(pool.warnings.size(), 2u);  // the item's own two

    fs::create_directories(dir + "/empty");
    proctor::testing::writeFile(dir + "/empty/imsmanifest.xml",
                                "<manifest><resources/></manifest>");
    // Well-formed XML with another root, so that the search among the package's files has a
    // candidate to turn down.
    proctor::testing::writeFile(dir + "/empty/notes.xml", "<notes/>");
    const std::string zip = zipFolder(dir + "/empty", "empty.zip");
    ImportLog none;
    // A plain try lets the whole message be compared; ADD_FAILURE covers the case where nothing is
    // thrown.
    try {
        readQti(zip, none);
        ADD_FAILURE() << "an empty package was read";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()),
                  zip +
                      ": no questions in the package (its manifest names no QTI test, item or "
                      "assessment, and none of its files is one)");
    }
}

}  // namespace
}  // namespace itembank
