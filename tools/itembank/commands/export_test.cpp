// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <pugixml.hpp>
#include <sstream>
#include <tuple>

#include "tests/support/test_files.h"
#include "tools/itembank/commands/commands.h"
#include "tools/itembank/formats/gift/gift_reader.h"
#include "tools/itembank/formats/gift/gift_writer.h"
#include "tools/itembank/formats/qti/qti_reader.h"
#include "tools/itembank/formats/qti/qti_writer.h"
#include "tools/itembank/source/source_reader.h"

namespace itembank {
namespace {

// Checks the exporters by round trip: items are written as GIFT or QTI, read back by the matching
// reader and compared by expectSameItems, whose Compare flags switch off what a format cannot
// carry. Some tests call the readers and writers directly, others go through runItembank to cover
// exit codes, messages and output paths as well. The sample sources and test data are found under
// PROCTOR_SOURCE_DIR, which must be set in the environment. Output goes to temporary directories.
std::string sourceDir() {
    return std::getenv("PROCTOR_SOURCE_DIR");
}

// Loads the sample test that several round trips start from. The EXPECT marks the calling test
// failed on a faulty sample, but the log is still returned and the test runs on.
ImportLog readSample() {
    Diagnostics diagnostics;
    ImportLog sample = readTestSources({sourceDir() + "/sample/src"}, diagnostics);
    EXPECT_FALSE(diagnostics.hasErrors());
    return sample;
}

// Looks an item's material up by id. The pointer leads into the log passed in, so it is good only
// while that log lives and its materials stay unchanged; null means that no material has the id.
const std::vector<std::string>* materialOf(const ImportLog& log, const ImportedItem& item) {
    for (const ImportedMaterial& m : log.materials) {
        if (m.id == item.materialId) return &m.lines;
    }
    return nullptr;
}

// What expectSameItems compares beyond text, choices, key, category and explanations. The defaults
// ask for everything, so {} is the strictest comparison, and {false, false} drops sections and
// material but still expects the same order.
struct Compare {
    bool sections = true;
    bool material = true;
    bool ordered = true;  // false: GIFT groups the questions by topic
};

// Takes both logs by value because it may sort them. Origins are used only to label failures,
// since they differ between an item's first source and the file it was read back from. A failed
// ASSERT leaves this helper but not the test that called it.
void expectSameItems(ImportLog a, ImportLog b, Compare what) {
    ASSERT_EQ(a.items.size(), b.items.size());
    if (!what.ordered) {
        // Sorting both sides by stem, then choices, pairs the items again whatever order the
        // format put them in.
        const auto byText = [](const ImportedItem& x, const ImportedItem& y) {
            return std::tie(x.stem, x.choices) < std::tie(y.stem, y.choices);
        };
        std::sort(a.items.begin(), a.items.end(), byText);
        std::sort(b.items.begin(), b.items.end(), byText);
    }
    for (size_t i = 0; i < a.items.size(); ++i) {
        const ImportedItem& x = a.items[i];
        const ImportedItem& y = b.items[i];
        SCOPED_TRACE(x.origin + " and " + y.origin);
        EXPECT_EQ(x.stem, y.stem);
        EXPECT_EQ(x.choices, y.choices);
        EXPECT_EQ(x.key, y.key);
        EXPECT_EQ(x.category, y.category);
        EXPECT_EQ(x.explanations, y.explanations);
        if (what.sections) {
            EXPECT_EQ(x.section, y.section);
        }
        if (what.material) {
            // The ids themselves may differ after a round trip. What must agree is whether an item
            // has material at all, and then the lines that its id leads to.
            ASSERT_EQ(x.materialId.empty(), y.materialId.empty());
            if (!x.materialId.empty()) {
                ASSERT_NE(materialOf(b, y), nullptr);
                EXPECT_EQ(*materialOf(a, x), *materialOf(b, y));
            }
        }
    }
}

TEST(Export, SampleThroughQtiGivesTheSameItemsSectionsAndMaterial) {
    const ImportLog sample = readSample();
    // Guards the comparison below: without a fixed count, a sample that read as empty would match
    // an empty result.
    ASSERT_EQ(sample.items.size(), 42u);
    const std::string zip = proctor::testing::makeTempDir(false) + "/sample.zip";
    writeQtiPackage(sample, zip);
    ImportLog back;
    readQti(zip, back);
    // A skipped question would also show as a count mismatch, but this check points at the
    // reader's refusal.
    EXPECT_TRUE(back.skips.empty());
    EXPECT_EQ(back.title, sample.title);
    expectSameItems(sample, back, {});
    ASSERT_EQ(back.materials.size(), sample.materials.size());
    for (size_t m = 0; m < back.materials.size(); ++m) {
        // expectSameItems compares only the lines of material, so the kind is checked here,
        // pairing the materials by position.
        EXPECT_EQ(back.materials[m].kind, sample.materials[m].kind) << sample.materials[m].id;
    }
}

TEST(Export, SampleThroughGiftGivesTheSameItems) {
    const ImportLog sample = readSample();
    ImportLog back;
    readGift("sample.gift", writeGift(sample), back);
    EXPECT_TRUE(back.skips.empty());
    // A GIFT file has no sections and no material.
    expectSameItems(sample, back, {false, false, false});
}

TEST(Export, GiftAndQtiFilesImportedAndExportedAgainKeepEveryQuestion) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::ostringstream out, err;
    const std::string gift = sourceDir() + "/tools/itembank/testdata/moodle_examples.gift";
    // The full path of a user's file: import writes a source folder, export reads that folder, and
    // the exported file is compared with the one first given.
    ASSERT_EQ(runItembank({"import", gift, "-o", dir + "/g"}, out, err), 0) << err.str();
    ASSERT_EQ(
        runItembank({"export", dir + "/g", "--format", "gift", "-o", dir + "/g.gift"}, out, err), 0)
        << err.str();
    // Both files go through the same reader, so a difference comes from the import and export
    // between them and not from two ways of reading.
    ImportLog first, again;
    readGift("a", proctor::testing::readFile(gift), first);
    readGift("b", proctor::testing::readFile(dir + "/g.gift"), again);
    expectSameItems(first, again, {false, false});

    // The package is given by its manifest here and read back as a zip below, so both forms of QTI
    // input are used.
    const std::string qti = sourceDir() + "/tools/itembank/testdata/qti3_package/imsmanifest.xml";
    ASSERT_EQ(runItembank({"import", qti, "-o", dir + "/q"}, out, err), 0) << err.str();
    ASSERT_EQ(
        runItembank({"export", dir + "/q", "--format", "qti", "-o", dir + "/q.zip"}, out, err), 0)
        << err.str();
    ImportLog original, exported;
    readQti(qti, original);
    readQti(dir + "/q.zip", exported);
    // What proctor holds: the typographic apostrophe as its plain form,
    // the material's lines wrapped to the info window's width.
    original.items.at(0).choices.at(0) = "The ferry's owners";
    // With the exported lines copied over the original ones, expectSameItems no longer tests the
    // wrapping. The check of the first line further down does that with a literal text.
    for (ImportedMaterial& m : original.materials) m.lines = exported.materials.at(0).lines;
    expectSameItems(original, exported, {});
    EXPECT_EQ(exported.materials.at(0).lines.front(),
              "The town grew up where the old road met the river. For a hundred years the");
}

TEST(Export, NeedsAFormatAndSourcesWithoutFaults) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::ostringstream out, err;
    // No --format is given, so runExport throws before a source is read. A usage error exits with
    // 2, while faulty sources exit with 1.
    EXPECT_EQ(runItembank({"export", sourceDir() + "/sample/src", "-o", dir + "/x"}, out, err), 2);
    EXPECT_EQ(err.str(),
              "itembank export: --format gift or --format qti is needed\nusage: itembank export "
              "SOURCE... --format gift|qti -o OUT\nTry 'itembank export --help' for more.\n");
    // The faulty key stands on the third line of the file, which is why the message is looked for
    // under ":3: ".
    proctor::testing::writeFile(dir + "/bad.items", "section 1\nitem 1\nkey: Q\n");
    // Empties the stream, so the search below cannot match text left by the first run.
    err.str("");
    EXPECT_EQ(
        runItembank({"export", dir + "/bad.items", "--format", "gift", "-o", dir + "/x"}, out, err),
        1);
    EXPECT_NE(err.str().find(dir + "/bad.items:3: "), std::string::npos) << err.str();
    // Neither run may leave an output: exportQuestions returns on errors before it writes.
    EXPECT_FALSE(std::filesystem::exists(dir + "/x"));
}

TEST(Export, GiftEscapesEverySpecialCharacter) {
    EXPECT_EQ(giftEscape("~=#{}:\\ and\nnext"), "\\~\\=\\#\\{\\}\\:\\\\ and\\nnext");
    ImportLog log;
    // Puts the special characters into stem, choices and explanation alike. The choices begin with
    // = and ~, the marks GIFT itself sets before right and wrong answers, so an unescaped one
    // would be read as syntax.
    log.items.push_back({"x",
                         {"a {b} = c: ~d #e \\ f", "line 2"},
                         {"=1", "~2"},
                         {{"#fb: {x}"}, {}},
                         1,
                         "Topic",
                         "",
                         ""});
    ImportLog back;
    readGift("x", writeGift(log), back);
    expectSameItems(log, back, {false, false});
}

// An info code of four digits names the file of its last three but is a
// passage, as the item screen's label says: the export titles it so.
TEST(Export, QtiTitlesMaterialAsTheItemScreenLabelsIt) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Works on a copy, because the test edits one of the source files.
    std::filesystem::copy(sourceDir() + "/sample/src", dir);
    const std::string items = dir + "/section1.items";
    std::string source = proctor::testing::readFile(items);
    const size_t at = source.find("info: 201\n");
    ASSERT_NE(at, std::string::npos);
    // Nine characters are replaced, the length of "info: 201", so the line break that the search
    // included stays in place.
    source.replace(at, 9, "info: 1201");
    proctor::testing::writeFile(items, source);
    Diagnostics diagnostics;
    const std::map<std::string, std::string> files =
        qtiPackageFiles(readTestSources({dir}, diagnostics));
    ASSERT_FALSE(diagnostics.hasErrors());
    int stimuli = 0;
    for (const auto& [name, content] : files) {
        // rfind with position 0 tests for a prefix. Both 201 and 1201 contain "201", so the filter
        // finds the stimulus under either number.
        if (name.rfind("stimuli/", 0) != 0 || name.find("201") == std::string::npos) continue;
        ++stimuli;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(content.c_str())) << name;
        EXPECT_STREQ(doc.document_element().attribute("title").value(), "Passage") << name;
    }
    // Without this count the test would pass when no stimulus matched and the loop checked
    // nothing.
    EXPECT_EQ(stimuli, 1);
}

// The package as QTI 3.0 readers take it: every file the manifest names is
// there, and each item keeps the element order of the item model.
TEST(Export, QtiPackageHoldsWhatItsManifestNamesInTheModelsOrder) {
    // Builds the package in memory as a map from file name to content, so the manifest's hrefs can
    // be looked up as keys.
    const std::map<std::string, std::string> files = qtiPackageFiles(readSample());
    pugi::xml_document manifest;
    ASSERT_TRUE(manifest.load_string(files.at("imsmanifest.xml").c_str()));
    int items = 0;
    for (pugi::xml_node r : manifest.child("manifest").child("resources").children("resource")) {
        const std::string type = r.attribute("type").value();
        const std::string href = r.attribute("href").value();
        ASSERT_TRUE(files.count(href)) << href;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(files.at(href).c_str())) << href;
        const pugi::xml_node root = doc.document_element();
        EXPECT_STREQ(root.attribute("xmlns").value(),
                     "http://www.imsglobal.org/xsd/imsqtiasi_v3p0");
        // Each resource must exist, parse and carry the QTI namespace; the checks from here on
        // apply to items only.
        if (type != "imsqti_item_xmlv3p0") continue;
        ++items;
        EXPECT_STREQ(root.name(), "qti-assessment-item");
        const std::vector<std::string> order = {
            "qti-response-declaration", "qti-outcome-declaration", "qti-assessment-stimulus-ref",
            "qti-item-body", "qti-response-processing"};
        // Index of the last element matched, which only moves forward. Repeated elements are fine
        // because a match does not advance it. With qti-item-body reached (3), a later
        // qti-assessment-stimulus-ref (2) is not found any more, the index runs to 5 and the check
        // fails.
        size_t at = 0;
        for (pugi::xml_node c : root.children()) {
            while (at < order.size() && order[at] != c.name()) ++at;
            EXPECT_LT(at, order.size()) << href << ": " << c.name() << " out of order";
        }
        const pugi::xml_node interaction =
            root.child("qti-item-body").child("qti-choice-interaction");
        EXPECT_STREQ(interaction.attribute("max-choices").value(), "1");
        EXPECT_STREQ(root.child("qti-response-declaration").attribute("cardinality").value(),
                     "single");
    }
    EXPECT_EQ(items, 42);
    pugi::xml_document test;
    ASSERT_TRUE(test.load_string(files.at("test.xml").c_str()));
    const pugi::xml_node part = test.child("qti-assessment-test").child("qti-test-part");
    EXPECT_EQ(std::distance(part.children("qti-assessment-section").begin(),
                            part.children("qti-assessment-section").end()),
              3);
    // child() returns the first match, so this looks at the first item of the first section.
    EXPECT_STREQ(part.child("qti-assessment-section")
                     .child("qti-assessment-item-ref")
                     .attribute("category")
                     .value(),
                 "Number_Operations");
}

}  // namespace
}  // namespace itembank

namespace itembank {
namespace {

// An output path is written by the one output rule: through a link to the
// file it names, and never over a device.
TEST(Export, OutputThroughALinkReplacesItsTargetAndADeviceIsRefused) {
    namespace fs = std::filesystem;
    const std::string dir = proctor::testing::makeTempDir(false);
    const std::string sample = sourceDir() + "/sample/src";
    proctor::testing::writeFile(dir + "/kept.gift", "old");
    fs::create_symlink(dir + "/kept.gift", dir + "/link.gift");
    std::ostringstream out, err;
    ASSERT_EQ(
        runItembank({"export", sample, "--format", "gift", "-o", dir + "/link.gift"}, out, err), 0)
        << err.str();
    // Still a link: the export must write to the target and not put a plain file in the link's
    // place.
    EXPECT_TRUE(fs::is_symlink(dir + "/link.gift"));
    // GIFT sets a question's title between double colons, and the old content had none, so finding
    // them shows that the target was rewritten.
    EXPECT_NE(proctor::testing::readFile(dir + "/kept.gift").find("::"), std::string::npos);

    // Fresh streams, so that the refusal is searched for only in the second run's messages.
    std::ostringstream out2, err2;
    EXPECT_EQ(runItembank({"export", sample, "--format", "gift", "-o", "/dev/zero"}, out2, err2),
              1);
    EXPECT_NE(err2.str().find("/dev/zero: cannot write: it is a device"), std::string::npos)
        << err2.str();
}

}  // namespace
}  // namespace itembank
