// SPDX-License-Identifier: MIT
#include "tools/results/engine_results_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "console/failure.h"
#include "console/files.h"

namespace results {
namespace {

using proctor::ResultsTable;

constexpr int kSection = 2;

ResultsTable emptyTable(int categories) {
    ResultsTable table;
    table.sectionCount = 3;
    table.categoryCount = categories;
    return table;
}

// What the report programs' loader makes of `bytes`; none when it fails.
std::optional<ResultsTable> byTheLoader(const std::string& bytes, int categories) {
    ResultsTable table = emptyTable(categories);
    try {
        proctor::TextReader in("SECTRES.2", bytes);
        proctor::loadSectionResults(in, kSection, table);
    } catch (const proctor::Failure&) {
        return std::nullopt;
    }
    return table;
}

std::optional<ResultsTable> straight(const std::string& bytes, int categories) {
    ResultsTable table = emptyTable(categories);
    if (!readEngineResults(bytes, kSection, table)) return std::nullopt;
    return table;
}

void expectSame(const ResultsTable& a, const ResultsTable& b) {
    EXPECT_EQ(a.correct, b.correct);
    EXPECT_EQ(a.items, b.items);
    EXPECT_EQ(a.missed, b.missed);
    EXPECT_EQ(a.sectionCorrect, b.sectionCorrect);
    EXPECT_EQ(a.sectionItems, b.sectionItems);
}

// As the engine writes it: three topics, the separator, missed items.
const std::string kTaken = " 2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n 1 \r\n 3 \r\n 12 \r\n";

TEST(EngineResultsFile, TheEnginesShapesAreReadAsTheLoaderReadsThem) {
    const std::vector<std::string> files = {
        kTaken,
        // A new test's file: every place 0, written without spaces.
        "0 , 0\r\n0 , 0\r\n0 , 0\r\n$\r\n" +
            [] {
                std::string zeros;
                for (int k = 0; k < 45; ++k) zeros += "0\r\n";
                return zeros;
            }(),
        " 2 , 3 \n 0 , 4 \n 1 , 1 \n\n 7 \n",             // LF alone
        " 2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",         // nothing missed
        " 2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n 5",       // no last line end
        "-1 , 3 \r 32767 , 00004 \r 1 , 1 \r sep, 4 \r",  // CR alone, a comma after the separator
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        const std::optional<ResultsTable> loaded = byTheLoader(bytes, 3);
        const std::optional<ResultsTable> read = straight(bytes, 3);
        ASSERT_TRUE(loaded);
        ASSERT_TRUE(read);
        expectSame(*read, *loaded);
    }
    const std::optional<ResultsTable> taken = straight(kTaken, 3);
    EXPECT_EQ(taken->sectionCorrect[kSection], 3);
    EXPECT_EQ(taken->sectionItems[kSection], 8);
    EXPECT_EQ(taken->missed[kSection][3], 12);
}

TEST(EngineResultsFile, AnyOtherShapeIsLeftToTheLoader) {
    const std::vector<std::string> files = {
        "",
        " 2 , 3 \r\n 0 , 4 \r\n",                                    // ends before its records do
        " 2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n",                         // no separator
        " 2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n 1 \r\n\r\n",         // a blank line at the end
        " 2.5 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",                  // a decimal point
        " +2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",                   // a plus sign
        " 2x , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",                   // text stuck to a number
        " 2 3 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",                  // two numbers in a field
        " 40000 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",                // beyond 16 bits
        " 000002 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",               // six digits
        " 2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n 1 \r\n\x1a 3 \r\n",  // an end-of-file mark
        "\t2 , 3 \r\n 0 , 4 \r\n 1 , 1 \r\n$\r\n",                   // a tab
    };
    for (const std::string& bytes : files) {
        SCOPED_TRACE(bytes);
        EXPECT_FALSE(straight(bytes, 3));
    }
    std::string tooMany = "0 , 0\r\n$\r\n";
    for (int k = 0; k < 46; ++k) tooMany += "1\r\n";
    EXPECT_FALSE(straight(tooMany, 1));
    EXPECT_FALSE(byTheLoader(tooMany, 1));
}

// Every byte of an engine's file changed, or left out: what is still read
// straight is read as the loader reads it.
TEST(EngineResultsFile, AFileChangedAnywhereIsReadAsTheLoaderReadsItOrNotAtAll) {
    const std::string changes = " -+.,\r\n9a0\x1a";
    int readStraight = 0;
    for (size_t at = 0; at < kTaken.size(); ++at) {
        std::vector<std::string> variants = {kTaken.substr(0, at) + kTaken.substr(at + 1)};
        for (const char c : changes) {
            std::string changed = kTaken;
            changed[at] = c;
            variants.push_back(changed);
            variants.push_back(kTaken.substr(0, at) + c + kTaken.substr(at));
        }
        for (const std::string& bytes : variants) {
            const std::optional<ResultsTable> read = straight(bytes, 3);
            if (!read) continue;
            ++readStraight;
            SCOPED_TRACE(bytes);
            const std::optional<ResultsTable> loaded = byTheLoader(bytes, 3);
            ASSERT_TRUE(loaded);
            expectSame(*read, *loaded);
        }
    }
    EXPECT_GT(readStraight, 0);
}

}  // namespace
}  // namespace results
