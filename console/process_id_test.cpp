// SPDX-License-Identifier: MIT
#include "console/process_id.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace proctor {
namespace {

// Kept once asked, and a forked child has its own (its temporary files
// must never be named as its parent's).
TEST(ProcessId, IsEachProcessOwnAcrossAFork) {
    EXPECT_EQ(processId(), getpid());
    const pid_t child = fork();
    if (child == 0) _exit(processId() == getpid() ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(processId(), getpid());
}

}  // namespace
}  // namespace proctor
