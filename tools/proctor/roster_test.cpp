// SPDX-License-Identifier: MIT
#include "tools/proctor/roster.h"

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace proctor_cmd {
namespace {

// Checks readRoster on real files written to a temporary directory, going through two tables. The
// first test lists rosters that must be read, with the folders expected in roster order. The
// second lists rosters that must be refused, with the exact message each gives after the path.
std::vector<std::string> folders(const std::vector<Student>& students) {
    std::vector<std::string> out;
    for (const Student& s : students) out.push_back(s.folder);
    return out;
}

TEST(RosterTest, ReadsNamesAndCsvIntoSafeFolders) {
    const std::string dir = proctor::testing::makeTempDir(false);
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> folders;
    };
    // The nameless row in class.csv yields no folder, and the newline in a quoted name becomes one
    // underscore. The file called plain has no extension, so its first line alone makes it CSV.
    const Case cases[] = {
        {"class.txt",
         "Amara Okafor\r\n\n# absent\n  ben  \nChloé/../x\n",
         {"Amara_Okafor", "ben", "Chloé_.._x"}},
        {"class.csv", "id,Name,year\n1,\"Li, Dev\",9\n2,,9\n3,\"Ama\nK\",9\n", {"Li_Dev", "Ama_K"}},
        {"plain", "\xEF\xBB\xBFsurname,name\nOkafor,Amara\n", {"Amara"}},
        {"dots", "..hidden\n-rf\n", {"hidden", "-rf"}},
    };
    for (const Case& c : cases) {
        const std::string path = dir + "/" + c.file;
        proctor::testing::writeFile(path, c.text);
        std::string error;
        const auto roster = readRoster(path, error);
        // ASSERT ends the test on a refusal, since the next line dereferences the optional.
        ASSERT_TRUE(roster) << c.file << ": " << error;
        EXPECT_EQ(folders(*roster), c.folders) << c.file;
    }
}

TEST(RosterTest, RefusesWhatMakesNoFolderOrTheSameOne) {
    const std::string dir = proctor::testing::makeTempDir(false);
    const std::pair<const char*, std::string> cases[] = {
        {"Ben Li\nAmara\nben li\n",
         ":3: \"ben li\" makes the folder ben_li, as \"Ben Li\" on line 1 does; give each student "
         "a name of their own"},
        {"Amara\n/../\n", ":2: \"/../\" has nothing a folder can be named after"},
        {"\n# none\n", ": no student names in it"},
        {"id,student\n1,Amara\n", ":1: no column headed \"name\" (a CSV roster needs one)"},
    };
    int n = 0;
    for (const auto& [text, message] : cases) {
        // Only the last message contains "CSV", so only that roster is named .csv. Its header has
        // no "name" in it, and under .txt it would be read as a plain list.
        const std::string path = dir + "/roster" + std::to_string(++n) +
                                 (message.find("CSV") != std::string::npos ? ".csv" : ".txt");
        proctor::testing::writeFile(path, text);
        std::string error;
        EXPECT_FALSE(readRoster(path, error)) << text;
        EXPECT_EQ(error, path + message);
    }
}

}  // namespace
}  // namespace proctor_cmd
