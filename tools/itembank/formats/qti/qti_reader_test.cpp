// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/qti/qti_reader.h"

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
    return std::string(std::getenv("PROCTOR_SOURCE_DIR")) + "/tools/itembank/testdata/" + name;
}

// The fixture folder as a content package.
std::string zipFolder(const std::string& folder) {
    const std::string path = proctor::testing::makeTempDir(false) + "/package.zip";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    std::list<std::string> contents;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        contents.push_back(proctor::testing::readFile(entry.path().string()));
        zip_source_t* source =
            zip_source_buffer(archive, contents.back().data(), contents.back().size(), 0);
        zip_file_add(archive, fs::relative(entry.path(), folder).generic_string().c_str(), source,
                     ZIP_FL_ENC_UTF_8);
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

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
    EXPECT_EQ(rivers.key, 1);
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
    EXPECT_NE(log.skips[0].find("items/order.xml (order): skipped: a qti-order-interaction"),
              std::string::npos)
        << log.skips[0];
}

TEST(QtiReader, Qti3PackageAsZipAndAsFolderGivesSectionsStimulusFeedbackAndSkips) {
    ImportLog zipped;
    readQti(zipFolder(fixture("qti3_package")), zipped);
    expectQti3Package(zipped);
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
    EXPECT_EQ(item.choices, (Lines{"Venus", "Mars", "Jupiter [image: bands of cloud]"}));
    EXPECT_EQ(item.key, 1);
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

// A QTI 2.1 item of three choices, B right, with `more` inside it.
std::string choiceItem(const std::string& identifier, const std::string& body,
                       const std::string& more) {
    return "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" identifier=\"" +
           identifier +
           "\" title=\"t\" adaptive=\"false\" timeDependent=\"false\">"
           "<responseDeclaration identifier=\"RESPONSE\" cardinality=\"single\" "
           "baseType=\"identifier\"><correctResponse><value>B</value></correctResponse>"
           "</responseDeclaration>"
           "<outcomeDeclaration identifier=\"SCORE\" cardinality=\"single\" baseType=\"float\"/>" +
           more +
           "<itemBody><p>Which is a fish?</p>"
           "<choiceInteraction responseIdentifier=\"RESPONSE\" shuffle=\"false\" maxChoices=\"1\">"
           "<simpleChoice identifier=\"A\">Whale</simpleChoice>"
           "<simpleChoice identifier=\"B\">Trout</simpleChoice>"
           "<simpleChoice identifier=\"C\">Seal</simpleChoice></choiceInteraction>" +
           body + "</itemBody>" + "</assessmentItem>";
}

TEST(QtiReader, TemplateItemsAreSkippedOutcomeFeedbackExplainsAndAnEndAttemptHintIsTheHint) {
    const std::string dir = proctor::testing::makeTempDir(false);
    // Randomised: the numbers are drawn as the item is shown.
    proctor::testing::writeFile(
        dir + "/template.xml",
        "<assessmentItem identifier=\"template\"><templateDeclaration identifier=\"A\" "
        "cardinality=\"single\" baseType=\"integer\"/><templateProcessing><setTemplateValue "
        "identifier=\"A\"><randomInteger min=\"1\" max=\"9\"/></setTemplateValue>"
        "</templateProcessing><responseDeclaration identifier=\"RESPONSE\" cardinality=\"single\">"
        "<correctResponse><value>X</value></correctResponse></responseDeclaration><itemBody><p>"
        "What is <printedVariable identifier=\"A\"/> + 1?</p><choiceInteraction "
        "responseIdentifier=\"RESPONSE\" maxChoices=\"1\"><simpleChoice identifier=\"X\">"
        "<printedVariable identifier=\"A\"/></simpleChoice><simpleChoice identifier=\"Y\">0"
        "</simpleChoice></choiceInteraction></itemBody></assessmentItem>");
    // Modal feedback on the outcome of the whole answer.
    std::string outcome = choiceItem("outcome", "",
                                     "<outcomeDeclaration identifier=\"FEEDBACK\" "
                                     "cardinality=\"single\" baseType=\"identifier\"/>");
    outcome.insert(outcome.find("</assessmentItem>"),
                   "<modalFeedback outcomeIdentifier=\"FEEDBACK\" identifier=\"correct\" "
                   "showHide=\"show\">Trout have gills.</modalFeedback>"
                   "<modalFeedback outcomeIdentifier=\"FEEDBACK\" identifier=\"incorrect\" "
                   "showHide=\"show\">It breathes air.</modalFeedback>");
    proctor::testing::writeFile(dir + "/outcome.xml", outcome);
    // A hint asked for through an end-attempt interaction, shown in a
    // feedback block; the branch that shows it also clears the feedback on
    // the answer, which stays the choices' explanations.
    std::string hint = choiceItem(
        "hint",
        "<p><endAttemptInteraction responseIdentifier=\"HINTREQUEST\" title=\"Hint\"/></p>"
        "<feedbackBlock outcomeIdentifier=\"SHOWN\" identifier=\"H\" showHide=\"show\">"
        "<p>Look for fins and gills.</p></feedbackBlock>",
        "<responseDeclaration identifier=\"HINTREQUEST\" cardinality=\"single\" "
        "baseType=\"boolean\"/><outcomeDeclaration identifier=\"SHOWN\" cardinality=\"single\" "
        "baseType=\"identifier\"/>");
    hint.insert(hint.find("</assessmentItem>"),
                "<responseProcessing><responseCondition><responseIf><variable "
                "identifier=\"HINTREQUEST\"/><setOutcomeValue identifier=\"SHOWN\"><baseValue "
                "baseType=\"identifier\">H</baseValue></setOutcomeValue><setOutcomeValue "
                "identifier=\"END_FEEDBACK\"><baseValue baseType=\"identifier\">NONE</baseValue>"
                "</setOutcomeValue></responseIf></responseCondition></responseProcessing>"
                "<modalFeedback outcomeIdentifier=\"END_FEEDBACK\" identifier=\"CORRECT\" "
                "showHide=\"show\">Yes.</modalFeedback><modalFeedback "
                "outcomeIdentifier=\"END_FEEDBACK\" identifier=\"INCORRECT\" showHide=\"show\">"
                "No.</modalFeedback>");
    proctor::testing::writeFile(dir + "/hint.xml", hint);

    ImportLog log;
    for (const char* name : {"/template.xml", "/outcome.xml", "/hint.xml"})
        readQti(dir + name, log);
    ASSERT_EQ(log.skips.size(), 1u);
    EXPECT_EQ(log.skips[0], dir +
                                "/template.xml (template): skipped: a randomised item (its "
                                "numbers are drawn from template variables as it is shown; a "
                                "test holds fixed text)");
    ASSERT_EQ(log.items.size(), 2u);
    EXPECT_EQ(log.items[0].key, 1);
    EXPECT_EQ(
        log.items[0].explanations,
        (std::vector<Lines>{{"It breathes air."}, {"Trout have gills."}, {"It breathes air."}}));
    const ImportedItem& hinted = log.items[1];
    EXPECT_EQ(hinted.stem, (Lines{"Which is a fish?"}));
    EXPECT_EQ(hinted.choices, (Lines{"Whale", "Trout", "Seal"}));
    EXPECT_EQ(hinted.explanations, (std::vector<Lines>{{"No."}, {"Yes."}, {"No."}}));
    ASSERT_EQ(log.materials.size(), 1u);
    EXPECT_EQ(hinted.materialId, log.materials[0].id);
    EXPECT_EQ(log.materials[0].kind, MaterialKind::Hint);
    EXPECT_EQ(log.materials[0].lines, (Lines{"Look for fins and gills."}));
}

TEST(QtiReader, LooseItemFilesOfBothVersionsAreRead) {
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
    proctor::testing::writeFile(dir + "/secret.xml",
                                "<qti-assessment-stimulus><qti-stimulus-body>secret"
                                "</qti-stimulus-body></qti-assessment-stimulus>");
    std::string item = proctor::testing::readFile(fixture("qti3_package/items/rivers.xml"));
    item.replace(item.find("../stimuli/town.xml"), 19, "../secret.xml");
    proctor::testing::writeFile(dir + "/package/item.xml", item);
    ImportLog log;
    readQti(dir + "/package/item.xml", log);
    ASSERT_EQ(log.items.size(), 1u);
    EXPECT_TRUE(log.items[0].materialId.empty());
    EXPECT_TRUE(log.materials.empty());
    ASSERT_EQ(log.warnings.size(), 1u);
    EXPECT_NE(log.warnings[0].find("stimulus \"../secret.xml\" cannot be read"), std::string::npos);
}

// The fractions once read "13" and "12", one keyed right: each must read
// as its own fraction.
TEST(QtiReader, MathMLChoicesReadAsTheirMathematics) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const auto fraction = [](const char* d) {
        return std::string("<m:math><m:semantics><m:mfrac><m:mn>1</m:mn><m:mn>") + d +
               "</m:mn></m:mfrac><m:annotation encoding=\"TeX\">\\frac{1}{" + d +
               "}</m:annotation></m:semantics></m:math>";
    };
    proctor::testing::writeFile(
        dir + "/item.xml",
        "<assessmentItem xmlns=\"http://www.imsglobal.org/xsd/imsqti_v2p1\" "
        "xmlns:m=\"http://www.w3.org/1998/Math/MathML\" identifier=\"frac\">"
        "<responseDeclaration identifier=\"R\" cardinality=\"single\"><correctResponse>"
        "<value>c3</value></correctResponse></responseDeclaration><itemBody>"
        "<p>Which is <m:math><m:msqrt><m:mn>2</m:mn></m:msqrt></m:math>&gt;x<sup>2</sup>?</p>"
        "<choiceInteraction responseIdentifier=\"R\" maxChoices=\"1\">"
        "<simpleChoice identifier=\"c2\">" +
            fraction("2") +
            "</simpleChoice>"
            "<simpleChoice identifier=\"c3\">" +
            fraction("3") +
            "</simpleChoice>"
            "<simpleChoice identifier=\"c4\">" +
            fraction("4") +
            "</simpleChoice>"
            "</choiceInteraction></itemBody></assessmentItem>");
    ImportLog log;
    readQti(dir + "/item.xml", log);
    ASSERT_EQ(log.items.size(), 1u) << (log.skips.empty() ? "" : log.skips[0]);
    EXPECT_EQ(log.items[0].stem, Lines{"Which is √2>x²?"});
    EXPECT_EQ(log.items[0].choices, (Lines{"1/2", "1/3", "1/4"}));
    EXPECT_EQ(log.items[0].key, 1);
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
        const std::string package = proctor::testing::makeTempDir(false) + "/package";
        fs::copy(fixture("qti3_package"), package, fs::copy_options::recursive);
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
        bool said = false;
        for (const std::string& w : log.warnings)
            said = said || (w.find("stimuli/town.xml: " + c.why) != std::string::npos);
        EXPECT_TRUE(said) << c.target << ": " << ::testing::PrintToString(log.warnings);
    }
}

TEST(QtiReader, WhatIsNotQtiIsRefusedNamingTheFile) {
    const std::string dir = proctor::testing::makeTempDir(false);
    proctor::testing::writeFile(dir + "/a.xml", "<html/>");
    proctor::testing::writeFile(dir + "/b.xml", "<not closed");
    proctor::testing::writeFile(dir + "/c.zip", "PK no zip");
    for (const char* name : {"/a.xml", "/b.xml", "/c.zip"}) {
        ImportLog log;
        try {
            readQti(dir + name, log);
            ADD_FAILURE() << name << " was read";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind(dir + name + ": ", 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace itembank
