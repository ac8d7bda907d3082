// SPDX-License-Identifier: MIT
#include "console/hand_off.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <utility>
#include <vector>

#include "tests/support/test_files.h"

namespace proctor {
namespace {

// Checks how findProgramIn resolves a name against real files in temporary directories. Each test
// lays out its files with makeExecutable, then compares the returned path, or "" when nothing can
// run. The spellings differ only in case, so the tests need a case-sensitive file system. Mode
// 0644 leaves no execute bit for anyone, so the lookup refuses such a file even when run as root.
void makeExecutable(const std::string& path, bool executable = true) {
    testing::writeFile(path, "#!/bin/sh\n");
    chmod(path.c_str(), executable ? 0755 : 0644);
}

TEST(HandOffTest, FindsSiblingWithoutRegardToCase) {
    const std::string dir = testing::makeTempDir(false);
    makeExecutable(dir + "/CHOOSER");
    makeExecutable(dir + "/NOTEXEC", false);
    EXPECT_EQ(findProgramIn(dir, "chooser"), dir + "/CHOOSER");
    EXPECT_EQ(findProgramIn(dir, "Chooser"), dir + "/CHOOSER");
    EXPECT_EQ(findProgramIn(dir, "TOPSHELF"), "");
    EXPECT_EQ(findProgramIn(dir, "NOTEXEC"), "");
    // A name with a slash is turned away before the file system is looked at.
    EXPECT_EQ(findProgramIn(dir, "../CHOOSER"), "");
    EXPECT_EQ(findProgramIn(dir, ""), "");
}

// Whichever order the directory lists them in, the exact name wins, then
// the lowest spelling that can run; one that cannot is passed over.
TEST(HandOffTest, ChoosesAmongSpellingsTheSameWayEveryTime) {
    struct Case {
        std::vector<std::pair<const char*, bool>> files;  // name, executable
        const char* wanted;
        const char* found;
    };
    // Upper case sorts before lower case in byte order, so "Chooser" comes before "chooser". The
    // fourth and fifth rows create the same pair in opposite orders and expect the same answer.
    const Case cases[] = {
        {{{"CHOOSER", false}, {"chooser", true}}, "CHOOSER", "chooser"},
        {{{"chooser", true}, {"CHOOSER", false}}, "CHOOSER", "chooser"},
        {{{"Chooser", true}, {"chooser", true}, {"CHOOSER", true}}, "chooser", "chooser"},
        {{{"chooser", true}, {"Chooser", true}}, "CHOOSER", "Chooser"},
        {{{"Chooser", true}, {"chooser", true}}, "CHOOSER", "Chooser"},
        {{{"Chooser", false}, {"chooser", true}}, "CHOOSER", "chooser"},
    };
    for (const Case& c : cases) {
        const std::string dir = testing::makeTempDir(false);
        for (const auto& [name, executable] : c.files) makeExecutable(dir + "/" + name, executable);
        EXPECT_EQ(findProgramIn(dir, c.wanted), dir + "/" + c.found) << c.wanted << " " << c.found;
    }
    const std::string withDirectory = testing::makeTempDir(false);
    // Mode 0755 gives the directory execute bits too, so only the regular-file check makes the
    // lookup pass over it.
    mkdir((withDirectory + "/CHOOSER").c_str(), 0755);
    makeExecutable(withDirectory + "/chooser");
    EXPECT_EQ(findProgramIn(withDirectory, "CHOOSER"), withDirectory + "/chooser") << "a directory";
}

}  // namespace
}  // namespace proctor
