// SPDX-License-Identifier: MIT
#include "tools/proctor/layout.h"

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace proctor_cmd {
namespace {
namespace fs = std::filesystem;

// The files stay empty because findLayout and findWithoutCase go by names, not contents.
void touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    proctor::testing::writeFile(p.string(), "");
}

TEST(LayoutTest, InstalledTreeKeepsProgramsInLibexecAndTheSampleInShare) {
    const fs::path prefix = proctor::testing::makeTempDir(false);
    touch(prefix / "bin/proctor");
    touch(prefix / "libexec/proctor/SPLASH");
    // The sample is recognised by its folder; the file is there to bring that folder into being.
    touch(prefix / "share/proctor/sample/PARMS.TXT");
    const Layout layout = findLayout(prefix / "bin");
    EXPECT_EQ(layout.programsDir, prefix / "libexec/proctor");
    EXPECT_EQ(layout.sampleDir, prefix / "share/proctor/sample");
    EXPECT_EQ(layout.itembank, prefix / "bin/itembank");
}

TEST(LayoutTest, BuildTreeKeepsEverythingInOneFolder) {
    // There is no libexec or share here, so both searches must fall back to the build tree's
    // places.
    const fs::path build = proctor::testing::makeTempDir(false);
    touch(build / "bin/SPLASH");
    touch(build / "sample-data/PARMS.TXT");
    const Layout layout = findLayout(build / "bin");
    EXPECT_EQ(layout.programsDir, build / "bin");
    EXPECT_EQ(layout.sampleDir, build / "sample-data");
}

TEST(LayoutTest, NeitherPointsAtTheInstalledPlaceForTheMessage) {
    const fs::path empty = proctor::testing::makeTempDir(false);
    // The bin folder exists but holds no SPLASH, so neither place qualifies and the installed one
    // is named.
    fs::create_directories(empty / "bin");
    EXPECT_EQ(findLayout(empty / "bin").programsDir, empty / "libexec/proctor");
}

TEST(LayoutTest, FindsANameWithoutRegardToCase) {
    const fs::path dir = proctor::testing::makeTempDir(false);
    touch(dir / "parms.txt");
    // The answer carries the spelling on disk, not the one asked for.
    EXPECT_EQ(findWithoutCase(dir, "PARMS.TXT"), dir / "parms.txt");
    EXPECT_EQ(findWithoutCase(dir, "MENUDAT"), fs::path());
    // A missing directory gives an empty path like a missing file, not an exception.
    EXPECT_EQ(findWithoutCase(dir / "missing", "PARMS.TXT"), fs::path());
}

}  // namespace
}  // namespace proctor_cmd
