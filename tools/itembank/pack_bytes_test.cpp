// SPDX-License-Identifier: MIT
// The section files `itembank pack` writes stay the same bytes when the
// way the phrase table is chosen gets faster: the digests below are of the
// files packed before the choice was made incremental. A change of the
// sample's sources changes its digests too; then they are recorded anew
// from a packing known to be right.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_files.h"
#include "tools/itembank/itembank_run_fixture.h"

namespace itembank {
namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// Gives the 64-bit hash as 16 hex digits, zero-padded so that a value such as 04c89824ea9ba9f2
// keeps its full length. The order of bytes counts, and an empty input gives the starting value,
// cbf29ce484222325.
std::string digest(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    // Read as unsigned char: a negative char would be sign-extended and flip the upper bits of the
    // hash too.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    // Sixteen digits and the terminating null.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// Every file of a packed folder by name, as its digest.
std::map<std::string, std::string> packedDigests(const std::vector<std::string>& sources,
                                                 const std::string& out) {
    std::vector<std::string> args = {"pack", "-o", out};
    args.insert(args.end(), sources.begin(), sources.end());
    const ToolRun run = itembank(args);
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, std::string> digests;
    // Takes in whatever the folder holds, so a file too many or too few makes the maps differ just
    // as changed bytes do.
    for (const auto& entry : fs::directory_iterator(out)) {
        digests[entry.path().filename().string()] = digest(readFile(entry.path().string()));
    }
    return digests;
}

// Ten sections of 45 items of varied text, the same on every run: words
// drawn by a fixed generator, with accents and box rules among them.
std::vector<std::string> writeLargeBank(const std::string& dir) {
    // The order and number of these words are part of the expected digests, since a draw is an
    // index into the list.
    const std::vector<std::string> words = {
        "the",     "of",     "a",       "number", "which",    "value",  "is",      "answer",
        "passage", "writer", "because", "café",   "naïve",    "ratio",  "between", "greater",
        "than",    "each",   "table",   "shows",  "given",    "that",   "not",     "first",
        "second",  "word",   "line",    "author", "suggests", "result", "équipe",  "sum",
        "Yes.",    "No.",    "(see",    "above)", "x²",       "½",      "and",     "or"};
    uint32_t state = 12345;
    // A linear congruential generator that relies on uint32_t wrapping at 2^32 and hands out the
    // upper 16 bits, reduced to 0..bound-1; bound must not be 0. The first call takes the state
    // from 12345 to 3554416254, whose upper half is 54236, so a bound of 5 would give 1. One draw
    // more or less shifts all the text after it.
    const auto next = [&](uint32_t bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    // Adds words until the next would not fit; that last word is dropped, but its draw is spent.
    // Width is in bytes, so "café" counts as five, and the space is counted even before the first
    // word.
    const auto sentence = [&](size_t width) {
        std::string line;
        for (;;) {
            const std::string& w = words[next(static_cast<uint32_t>(words.size()))];
            if (line.size() + w.size() + 1 > width) return line;
            if (!line.empty()) line += ' ';
            line += w;
        }
    };
    std::vector<std::string> files;
    // Never reset, so item numbers run on from 1 to 450 across the ten sections.
    int number = 0;
    for (int section = 0; section < 10; ++section) {
        std::string text = "section " + std::to_string(section + 1) + "\ntitle: Part " +
                           std::to_string(section) + "\n";
        for (int k = 0; k < 45; ++k) {
            text += "item " + std::to_string(++number) +
                    "\nkey: " + static_cast<char>('A' + next(5)) +
                    "\ncategory: " + std::to_string(1 + next(9)) + "\nstem:\n";
            // The number of lines is drawn once, in the initializer; in the condition it would be
            // drawn anew on every pass. The widths run from 35 to 62 bytes.
            for (int l = 0, lines = 1 + static_cast<int>(next(4)); l < lines; ++l) {
                text += "|" + sentence(35 + next(28)) + "\n";
            }
            // A box is added when the draw is 0, about one item in four. It makes no draws of its
            // own, only k varies in it.
            if (next(4) == 0)
                text += "|   ┌──────┬────────┐\n|   │ " + std::to_string(k) +
                        "    │  ═══   │\n|   └──────┴────────┘\n";
            text += "choices:\n";
            for (char c = 'A'; c <= 'E'; ++c)
                text += "|" + std::string(1, c) + ". " + sentence(50) + "\n";
            for (char c = 'A'; c <= 'E'; ++c) {
                // Each explanation opens with an empty line, the same layout the import test
                // expects of imported feedback.
                text += "explain " + std::string(1, c) + ":\n|\n";
                for (int l = 0, lines = 1 + static_cast<int>(next(3)); l < lines; ++l) {
                    text += "|" + sentence(40 + next(22)) + "\n";
                }
            }
        }
        files.push_back(dir + "/part" + std::to_string(section) + ".items");
        writeFile(files.back(), text);
    }
    return files;
}

TEST(PackBytes, TheSampleAndALargeBankPackAsBefore) {
    const char* root = std::getenv("PROCTOR_SOURCE_DIR");
    // Has to come before the path is built, as std::string(root) must not be given a null pointer.
    ASSERT_NE(root, nullptr);
    std::vector<std::string> sample;
    for (const auto& entry : fs::directory_iterator(std::string(root) + "/sample/src")) {
        if (entry.path().extension() == ".items") sample.push_back(entry.path().string());
    }
    // directory_iterator promises no order, and the files are passed to pack in the order of this
    // list, so sorting keeps the command line the same on every machine.
    std::sort(sample.begin(), sample.end());
    const std::string dir = proctor::testing::makeTempDir(false);
    const std::map<std::string, std::string> sampleExpected = {
        {"SECTDAT.1", "24f967e90096c266"}, {"SECTIDX.1", "04c89824ea9ba9f2"},
        {"SECTDAT.2", "92b8343fd37d787b"}, {"SECTIDX.2", "8a0afe32aabd873b"},
        {"SECTDAT.3", "0de8a35e0f9aff28"}, {"SECTIDX.3", "0d5a9b44c9735436"},
    };
    EXPECT_EQ(packedDigests(sample, dir + "/sample"), sampleExpected);

    // Ten sections use up the suffixes 0 to 9, each with a SECTDAT and a SECTIDX file, so twenty
    // digests are expected.
    const std::map<std::string, std::string> largeExpected = {
        {"SECTDAT.0", "720d45dc2fcc4015"}, {"SECTDAT.1", "4e3bbb053b677233"},
        {"SECTDAT.2", "332adcce46fa5a4d"}, {"SECTDAT.3", "1c71c43a5e04bcc9"},
        {"SECTDAT.4", "f2b7dbb0b55d114b"}, {"SECTDAT.5", "c6af9ff001809d2f"},
        {"SECTDAT.6", "ec212a2423c33bca"}, {"SECTDAT.7", "287997549413ba3b"},
        {"SECTDAT.8", "2f99449d5aa31685"}, {"SECTDAT.9", "7942f7c0a19a2a7b"},
        {"SECTIDX.0", "b026126d5dfb2892"}, {"SECTIDX.1", "b9f90f093a1ef155"},
        {"SECTIDX.2", "5a328aac591d903a"}, {"SECTIDX.3", "505b1f0aad0ec403"},
        {"SECTIDX.4", "e949d8e0f93326b8"}, {"SECTIDX.5", "a0dee87a95b500f1"},
        {"SECTIDX.6", "b9665068cf94a9d6"}, {"SECTIDX.7", "f3333e773a51af8f"},
        {"SECTIDX.8", "cfa0a2a2c1d04674"}, {"SECTIDX.9", "d0f7d10d63481d2d"},
    };
    // The sources are written straight into dir and packed into a subfolder, so they are not among
    // the files digested.
    EXPECT_EQ(packedDigests(writeLargeBank(dir), dir + "/large"), largeExpected);
}

}  // namespace
}  // namespace itembank
