#include "console/hand_off.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/support/test_files.h"

namespace proctor {
namespace {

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
    EXPECT_EQ(findProgramIn(dir, "../CHOOSER"), "");
    EXPECT_EQ(findProgramIn(dir, ""), "");
}

}  // namespace
}  // namespace proctor
