// SPDX-License-Identifier: MIT
// The real exports of other platforms kept beside the project (never in
// it), when they are there: every question of one right answer among at
// most five comes in with the source's key, and every skip says why.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_files.h"
#include "tools/itembank/exchange/imported_item.h"
#include "tools/itembank/formats/moodle_xml/moodle_xml_reader.h"
#include "tools/itembank/formats/qti/qti_reader.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;

std::string corpusDir() {
    const fs::path source = std::getenv("PROCTOR_SOURCE_DIR");
    for (const fs::path& dir : {source / "../shared/corpus", source / "../../shared/corpus"}) {
        if (fs::is_directory(dir)) return dir.lexically_normal().string();
    }
    return "";
}

TEST(CorpusImport, RealExportsComeInWithTheSourcesKeysAndEverySkipSaysWhy) {
    const std::string corpus = corpusDir();
    if (corpus.empty()) GTEST_SKIP() << "no shared/corpus beside the source";
    ImportLog log;
    for (const auto& entry : fs::directory_iterator(corpus + "/moodle-xml")) {
        if (entry.path().extension() != ".xml") continue;
        const std::string file = entry.path().string();
        EXPECT_NO_THROW(readMoodleXml(file, proctor::testing::readFile(file), log)) << file;
    }
    for (const char* name :
         {"bb8.imscc", "bb_vista.imscc", "canvas_all.imscc", "canvas_respondus.zip"}) {
        EXPECT_NO_THROW(readQti(corpus + "/cartridges/" + name, log)) << name;
    }
    for (const std::string& skip : log.skips) {
        const size_t at = skip.find(": skipped: ");
        ASSERT_NE(at, std::string::npos) << skip;
        EXPECT_GT(skip.size(), at + 12) << skip;
    }
    // Each source's key, as the platform shows it.
    const struct {
        const char* stem;
        const char* key;
    } keys[] = {
        {"This picture represents the release of", "False"},
        {"How many letters does the word, \"RED\" have?", "3"},
        {"Dogs are insects", "False"},
        {"The answer is nose.", "nose"},
        {"Nothing but plain text", "yes"},
    };
    for (const auto& k : keys) {
        bool found = false;
        for (const ImportedItem& item : log.items) {
            std::string stem;
            for (const std::string& line : item.stem) stem += line + " ";
            if (stem.find(k.stem) == std::string::npos) continue;
            found = true;
            EXPECT_EQ(item.choices.at(static_cast<size_t>(item.key)), k.key) << item.origin;
        }
        EXPECT_TRUE(found) << k.stem;
    }
    for (const ImportedItem& item : log.items) {
        EXPECT_LE(item.choices.size(), 5u) << item.origin;
        EXPECT_GE(item.key, 0) << item.origin;
    }
}

}  // namespace
}  // namespace itembank
