/*
 * Runs readQti on fixture packages and on small files written to temporary folders, then checks
 * what the ImportLog holds: items, materials, skips and warnings. One fixture folder is read both
 * zipped and through its manifest, so a single set of expectations covers both ways in. Other
 * tests change where a stimulus leads, or what kind of file it is, and expect the items to survive
 * without a material. Input that cannot be read at all must throw std::runtime_error instead.
 * Fixtures are found through the environment, so the tests need PROCTOR_SOURCE_DIR set.
 */
#include "tools/itembank/qti_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <list>

#include "tests/support/test_files.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

std::string fixture(const std::string& name) {
    // The variable has to be set before the run: getenv gives null for a missing one, and a
    // std::string cannot be built from null.
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The fixture folder as a content package.
std::string zipFolder(const std::string& folder) {
    const std::string path = proctor::testing::makeTempDir(false) + "/package.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    // libzip is told not to free these buffers (last argument 0) and does not copy them, so each
    // must stay where it is until the archive is closed. A list never moves its elements as it
    // grows; a vector would, and the pointers handed over earlier would dangle.
    std::list<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        contents.push_back(proctor::testing::readFile(entry.path().string()));
        zip_source_t* source =
            zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        // Names are relative to the folder and use forward slashes, so a file directly in it, such
        // as imsmanifest.xml, sits at the root of the archive.
        zip_file_add(archive, fs::relative(entry.path(), folder).generic_string().c_str(), source,
                     ZIP_FL_ENC_UTF_8);
    }
    // The buffers are read and the archive is written only here, so `contents` has to outlive this
    // call.
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// An ASSERT that fails in here returns from this helper alone; the calling test goes on with its
// next import.
void expectQti3Package(const ImportLog& log) {
    EXPECT_EQ(log.title, "River Town Reading");
    ASSERT_EQ(log.items.size(), 2u);
    const ImportedItem& rivers = log.items[0];
    EXPECT_EQ(rivers.section, "Reading");
    EXPECT_EQ(rivers.category, "Main idea");  // the reference's category, "_" a space
    EXPECT_EQ(rivers.stem, (Lines{"Read the passage about the river town.",
                                  "What is the passage mainly about?"}));
    EXPECT_EQ(rivers.choices, (Lines{"The ferry\u2019s owners", "How the town was crossed",
                                     "The old road & its tolls"}));
    // Keys count from 0: 1 is the second choice, "How the town was crossed", whose explanation
    // below begins with "Yes".
    EXPECT_EQ(rivers.key, 1);
    // One entry for each choice, in the order of the choices, each entry being a list of lines.
    EXPECT_EQ(rivers.explanations,
              (std::vector<Lines>{{"No: they are not named."},
                                  {"Yes: first the ferry, then the bridge."},
                                  {"No: the road is only where the town began."}}));
    // Both items share the one stimulus.
    ASSERT_EQ(log.materials.size(), 1u);
    EXPECT_EQ(rivers.materialId, log.materials[0].id);
    EXPECT_EQ(log.items[1].materialId, log.materials[0].id);
    EXPECT_EQ(log.materials[0].lines,
              (Lines{"The town grew up where the old road met the river. For a hundred years "
                     "the ferry was the only way across.",
                     "In 1890 the first bridge was built, and the ferry closed."}));
    ASSERT_EQ(log.skips.size(), 1u);
    // Only the start of the reason is pinned: the path inside the package, the item's name in
    // parentheses and the interaction that was not taken.
    EXPECT_NE(log.skips[0].find("items/order.xml (order): skipped: a qti-order-interaction"),
              std::string::npos)
        << log.skips[0];
}

TEST(QtiReader, Qti3PackageAsZipAndAsFolderGivesSectionsStimulusFeedbackAndSkips) {
    ImportLog zipped;
    readQti(zipFolder(fixture("qti3_package")), zipped);
    expectQti3Package(zipped);
    // A second log, because readQti adds to the one it is given; sharing it would mix both imports
    // and upset the counts.
    ImportLog folder;
    readQti(fixture("qti3_package/imsmanifest.xml"), folder);
    expectQti3Package(folder);
}

TEST(QtiReader, Qti21PackageGivesPassageMetadataTopicModalFeedbackAndImageAndSkipsTheRest) {
    ImportLog log;
    readQti(zipFolder(fixture("qti21_package")), log);
    ASSERT_EQ(log.items.size(), 1u);
    const ImportedItem& item = log.items[0];
    EXPECT_EQ(item.category, "Astronomy");
    EXPECT_EQ(item.stem, (Lines{"Which planet is called the red planet?", "Choose one."}));
    // An image inside a choice becomes bracketed text after the words of that choice.
    EXPECT_EQ(item.choices, (Lines{"Venus", "Mars", "Jupiter [image: bands of cloud]"}));
    EXPECT_EQ(item.key, 1);
    // The third choice has no feedback but still gets an empty entry, which keeps explanations and
    // choices in step by index.
    EXPECT_EQ(
        item.explanations,
        (std::vector<Lines>{{"Venus is yellow-white."}, {"Right: iron oxide makes it red."}, {}}));
    // The passage the item embeds, as its material.
    ASSERT_EQ(log.materials.size(), 1u);
    EXPECT_EQ(item.materialId, "planets.html");
    EXPECT_EQ(log.materials[0].lines,
              (Lines{"Four small rocky planets circle nearest the Sun: Mercury, Venus, Earth and "
                     "Mars.",
                     "Beyond them lie the giants."}));
    ASSERT_EQ(log.warnings.size(), 1u);
    ASSERT_EQ(log.skips.size(), 2u);
    EXPECT_NE(log.skips[0].find("(multiple): skipped: more than one choice"), std::string::npos);
    EXPECT_NE(log.skips[1].find("(text): skipped: a textEntryInteraction"), std::string::npos);
}

TEST(QtiReader, LooseItemFilesOfBothVersionsAreRead) {
    // Both reads go into one log on purpose: the items must add up, in the order of the calls.
    ImportLog log;
    readQti(fixture("qti21_package/choice.xml"), log);
    readQti(fixture("qti3_package/items/rivers.xml"), log);
    ASSERT_EQ(log.items.size(), 2u);
    EXPECT_EQ(log.items[0].choices[1], "Mars");
    EXPECT_EQ(log.items[1].key, 1);
    ASSERT_EQ(log.materials.size(), 2u);  // the passage and the stimulus beside the items
}

TEST(QtiReader, AReferenceOutsideThePackageFolderIsNotRead) {
    const std::string dir = proctor::testing::makeTempDir(false);
    fs::create_directories(dir + "/package");
    // The target exists and holds a stimulus, so the missing material cannot be put down to a
    // missing file.
    proctor::testing::writeFile(dir + "/secret.xml",
                                "<qti-assessment-stimulus><qti-stimulus-body>secret"
                                "</qti-stimulus-body></qti-assessment-stimulus>");
    std::string item = proctor::testing::readFile(fixture("qti3_package/items/rivers.xml"));
    // 19 is the length of "../stimuli/town.xml". Should the fixture lose that text, find gives
    // npos and replace throws std::out_of_range, so the test fails instead of passing without its
    // altered reference.
    item.replace(item.find("../stimuli/town.xml"), 19, "../secret.xml");
    // The item lies directly in the package folder, so "../secret.xml" leads exactly one level
    // out, to the file written above.
    proctor::testing::writeFile(dir + "/package/item.xml", item);
    ImportLog log;
    readQti(dir + "/package/item.xml", log);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_TRUE(log.items[0].materialId.empty());
    EXPECT_TRUE(log.materials.empty());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("stimulus \"../secret.xml\" cannot be read"), std::string::npos);
}

// A package's file that is a link out of its folder is never read, nor is
// one that is a FIFO (which would hang the import): the item stays, the
// stimulus does not, and a warning says why.
TEST(QtiReader, APackageFileThatLinksOutOrIsNoRegularFileIsNotRead) {
    const std::string dir = proctor::testing::makeTempDir(false);
    proctor::testing::writeFile(dir + "/secret.xml",
                                "<qti-assessment-stimulus><qti-stimulus-body>secret"
                                "</qti-stimulus-body></qti-assessment-stimulus>");
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0600), 0);
    const struct {
        std::string target;
        std::string why;
    } cases[] = {
        {"../../secret.xml", "is a link that leads out of its folder"},
        {dir + "/secret.xml", "is a link that leads out of its folder"},
        {"/etc/passwd", "is a link that leads out of its folder"},
        {"../../fifo", "is a link that leads out of its folder"},
        {"", "is not a regular file"},  // a FIFO in the package itself
    };
    for (const auto& c : cases) {
        // Each case gets its own fresh copy, so the file replaced in one case does not carry over
        // to the next.
        const std::string package = proctor::testing::makeTempDir(false) + "/package";
        fs::copy(fixture("qti3_package"), package, fs::copy_options::recursive);
        // The original has to go first: neither mkfifo nor create_symlink replaces a file that
        // exists.
        fs::remove(package + "/stimuli/town.xml");
        if (c.target.empty()) {
            ASSERT_EQ(::mkfifo((package + "/stimuli/town.xml").c_str(), 0600), 0);
        } else {
            fs::create_symlink(c.target, package + "/stimuli/town.xml");
        }
        ImportLog log;
        readQti(package + "/imsmanifest.xml", log);
        EXPECT_EQ(log.items.size(), 2u) << c.target;  // as from the fixture itself
        EXPECT_TRUE(log.materials.empty()) << c.target;
        // The reason may stand in any of the warnings; neither their number nor their order is
        // pinned.
        bool said = false;
        for (const std::string& w : log.warnings)
            said = said || (w.find("stimuli/town.xml: " + c.why) != std::string::npos);
        EXPECT_TRUE(said) << c.target << ": " << ::testing::PrintToString(log.warnings);
    }
}

TEST(QtiReader, WhatIsNotQtiIsRefusedNamingTheFile) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Three ways to fail: well-formed XML with a foreign root, XML that does not parse, and a .zip
    // that is not an archive.
    proctor::testing::writeFile(dir + "/a.xml", "<html/>");
    proctor::testing::writeFile(dir + "/b.xml", "<not closed");
    proctor::testing::writeFile(dir + "/c.zip", "PK no zip");
    for (const char* name : {"/a.xml", "/b.xml", "/c.zip"}) {
        ImportLog log;
        // Caught by hand rather than with EXPECT_THROW, because the text of the message is checked
        // too.
        try {
            readQti(dir + name, log);
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 can match only at the very start, so this is a test for the
            // prefix: the path as it was given, then a colon and a space.
            EXPECT_EQ(std::string(e.what()).rfind(dir + name + ": ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace itembank
