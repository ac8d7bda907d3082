// SPDX-License-Identifier: MIT
#include "tests/support/permissions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_files.h"

namespace proctor::testing {
namespace {

// Whoever runs the tests, a read-only directory refuses a new file while
// the guard lives, and the process's rights are as before once it ends.
TEST(PermissionBitsHonoured, AReadOnlyDirectoryRefusesANewFileEvenForRoot) {
    const std::string dir = makeTempDir(false);
    const bool couldBefore = [&] {
        ::chmod(dir.c_str(), 0555);
        const bool could = canCreateFileIn(dir);
        ::chmod(dir.c_str(), 0755);
        return could;
    }();
    {
        PermissionBitsHonoured honoured;
        ::chmod(dir.c_str(), 0555);
        EXPECT_FALSE(canCreateFileIn(dir));
        ::chmod(dir.c_str(), 0755);
        EXPECT_TRUE(canCreateFileIn(dir));
    }
    ::chmod(dir.c_str(), 0555);
    EXPECT_EQ(canCreateFileIn(dir), couldBefore);
    ::chmod(dir.c_str(), 0755);
    EXPECT_TRUE(std::filesystem::is_empty(dir));
}

}  // namespace
}  // namespace proctor::testing
