// SPDX-License-Identifier: MIT
// The session lock between real processes: a chain of two SESSION
// programs (one hands off to the other) holds its directory.
#include "console/session_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "console/change_set.h"
#include "console/files.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;

// Starts SESSION in `dir`, its standard error into `dir`/`err`.
pid_t startSession(const std::string& dir, const std::string& err) {
    const std::string path = std::string(HANDOFF_TEST_DIR) + "/SESSION";
    const std::string keys = dir + "/keys";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        freopen(err.c_str(), "w", stderr);
        setenv("PROCTOR_KEYS", keys.c_str(), 1);
        unsetenv("PROCTOR_SESSION");
        execl(path.c_str(), "SESSION", nullptr);
        _exit(127);
    }
    return pid;
}

int statusOf(pid_t pid) {
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Waits (a bounded while) until the chain has handed off and runs.
bool waitForFile(const std::string& path) {
    for (int i = 0; i < 2000 && !fs::exists(path); ++i) usleep(5000);
    return fs::exists(path);
}

std::string fullPath(const std::string& dir) {
    char buffer[PATH_MAX];
    return ::realpath(dir.c_str(), buffer);
}

class SessionLockTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing::makeTempDir(false);
        writeFile(dir_ + "/keys", "");
    }
    std::string dir_;
};

TEST_F(SessionLockTest, ASecondSessionIsRefusedWhileTheChainRunsAndTheLockGoesWithIt) {
    const pid_t chain = startSession(dir_, dir_ + "/chain.err");
    ASSERT_TRUE(waitForFile(dir_ + "/READY")) << readFile(dir_ + "/chain.err");
    // The lock was taken by the first program and handed to the second.
    EXPECT_EQ(readFile(dir_ + "/READY"), "handed over");
    EXPECT_EQ(readFile(dir_ + "/" + kSessionLockName), std::to_string(chain) + "\n");

    const int second = statusOf(startSession(dir_, dir_ + "/second.err"));
    EXPECT_EQ(second, 1);
    EXPECT_EQ(readFile(dir_ + "/second.err"), "SESSION: " + fullPath(dir_) +
                                                  " is in use by another session (process " +
                                                  std::to_string(chain) + ")\n");

    writeFile(dir_ + "/GO", "");
    EXPECT_EQ(statusOf(chain), 0) << readFile(dir_ + "/chain.err");
    EXPECT_FALSE(fs::exists(dir_ + "/" + kSessionLockName));
}

// The next program of the chain knows the descriptor it was handed, but
// still looks at the path: a lock file removed or replaced meanwhile is no
// longer the session's, and the program takes the one that stands.
TEST_F(SessionLockTest, ALockFileReplacedDuringAHandOffIsTakenAnew) {
    writeFile(dir_ + "/HOLD", "");
    const pid_t chain = startSession(dir_, dir_ + "/chain.err");
    ASSERT_TRUE(waitForFile(dir_ + "/HANDED")) << readFile(dir_ + "/chain.err");
    const std::string lock = dir_ + "/" + kSessionLockName;
    writeFile(dir_ + "/other", "");
    fs::rename(dir_ + "/other", lock);
    fs::remove(dir_ + "/HOLD");
    ASSERT_TRUE(waitForFile(dir_ + "/READY")) << readFile(dir_ + "/chain.err");
    EXPECT_EQ(readFile(dir_ + "/READY"), "taken");
    EXPECT_EQ(readFile(lock), std::to_string(chain) + "\n");
    writeFile(dir_ + "/GO", "");
    EXPECT_EQ(statusOf(chain), 0) << readFile(dir_ + "/chain.err");
}

TEST_F(SessionLockTest, TheLockOfAKilledSessionIsNoObstacle) {
    const pid_t chain = startSession(dir_, dir_ + "/chain.err");
    ASSERT_TRUE(waitForFile(dir_ + "/READY"));
    kill(chain, SIGKILL);
    statusOf(chain);
    ASSERT_TRUE(fs::exists(dir_ + "/" + kSessionLockName));  // the file stays, the lock not

    writeFile(dir_ + "/GO", "");
    EXPECT_EQ(statusOf(startSession(dir_, dir_ + "/next.err")), 0) << readFile(dir_ + "/next.err");
    EXPECT_FALSE(fs::exists(dir_ + "/" + kSessionLockName));
}

// The tools hold the lock for as long as they write; the chain's programs
// and other tools are refused meanwhile, and take it once it is gone.
TEST_F(SessionLockTest, AToolsLockRefusesASessionUntilItGoes) {
    writeFile(dir_ + "/HANDED", "");
    writeFile(dir_ + "/GO", "");
    {
        const SessionLock tool(dir_);
        EXPECT_EQ(statusOf(startSession(dir_, dir_ + "/refused.err")), 1);
        EXPECT_NE(
            readFile(dir_ + "/refused.err")
                .find("is in use by another session (process " + std::to_string(getpid()) + ")"),
            std::string::npos);
    }
    EXPECT_FALSE(fs::exists(dir_ + "/" + kSessionLockName));
    EXPECT_EQ(statusOf(startSession(dir_, dir_ + "/taken.err")), 0)
        << readFile(dir_ + "/taken.err");
}

// In a process of its own: the session's descriptor and the change set's
// note of a finished directory belong to the process.
int inChild(const std::string& dir, const std::function<bool()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        unsetenv("PROCTOR_SESSION");
        _exit(body() ? 0 : 1);
    }
    return statusOf(pid);
}

// The first program of a session finishes a change left half made and
// clears what dead processes left, once, under its lock; what it keeps
// open goes on to the next program. Its writers trust the lock from then
// on, and look again once the session has ended.
TEST_F(SessionLockTest, ANewSessionClearsTheDirectoryOnceUnderItsLock) {
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    statusOf(dead);
    const std::string pid = std::to_string(dead);
    writeFile(dir_ + "/.~A." + pid + ".0", "new a");
    writeFile(dir_ + "/.~B." + pid + ".3", "a leftover");
    writeFile(dir_ + "/.proctor-journal", "PROCTOR CHANGE 1\n.~A." + pid + ".0\tA\nEND 1\n");
    EXPECT_EQ(inChild(dir_,
                      [&] {
                          if (joinSession(".") != Joined::Taken) return false;
                          const int fd = std::atoi(std::getenv("PROCTOR_SESSION"));
                          const bool kept = (fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0;
                          // Under the lock only this process could have
                          // left this journal, and it would know.
                          writeFile(".~C." + pid + ".0", "new c");
                          writeFile(".proctor-journal",
                                    "PROCTOR CHANGE 1\n.~C." + pid + ".0\tC\nEND 1\n");
                          {
                              TextWriter out("D");
                              out.writeBytes("d");
                              out.commit();
                          }
                          const bool trusted = fs::exists(".proctor-journal");
                          endSession();
                          {
                              TextWriter out("E");
                              out.writeBytes("e");
                              out.commit();
                          }
                          return kept && trusted && !fs::exists(".proctor-journal") &&
                                 readFile("C") == "new c";
                      }),
              0);
    EXPECT_EQ(readFile(dir_ + "/A"), "new a");
    EXPECT_FALSE(fs::exists(dir_ + "/.~B." + pid + ".3"));
}

// Without a journal, the one look at the directory clears at once what
// dead writers left: only their regular files, never a live writer's.
TEST_F(SessionLockTest, ANewSessionWithoutAJournalClearsOnlyDeadWritersFiles) {
    const pid_t dead = fork();
    if (dead == 0) _exit(0);
    statusOf(dead);
    const std::string pid = std::to_string(dead);
    const std::string live = std::to_string(getpid());
    writeFile(dir_ + "/.~A." + pid + ".0", "a leftover");
    writeFile(dir_ + "/.~B." + live + ".1", "a live writer's");
    fs::create_directory(dir_ + "/.~C." + pid + ".0");
    EXPECT_EQ(inChild(dir_,
                      [&] {
                          const bool taken = joinSession(".") == Joined::Taken;
                          endSession();
                          return taken;
                      }),
              0);
    EXPECT_FALSE(fs::exists(dir_ + "/.~A." + pid + ".0"));
    EXPECT_TRUE(fs::exists(dir_ + "/.~B." + live + ".1"));
    EXPECT_TRUE(fs::is_directory(dir_ + "/.~C." + pid + ".0"));
}

// The program a session hands off to runs in the same process under the
// same lock: it trusts the directory as the program before it left it,
// unless that one's changes were left half made (a commit failed once its
// journal was in place), when it finishes them as a new session would.
TEST_F(SessionLockTest, AHandedOverProgramLooksAgainOnlyWhereChangesWereLeftHalfMade) {
    EXPECT_EQ(inChild(dir_,
                      [&] {
                          if (joinSession(".") != Joined::Taken) return false;
                          const std::string pid = std::to_string(getpid());
                          writeFile(".~C." + pid + ".0", "new c");
                          writeFile(".proctor-journal",
                                    "PROCTOR CHANGE 1\n.~C." + pid + ".0\tC\nEND 1\n");
                          // As after an exec: the descriptor and the
                          // environment are what the next program finds.
                          if (joinSession(".") != Joined::HandedOver) return false;
                          const bool trusted = fs::exists(".proctor-journal");
                          forgetFinishedChanges();
                          if (joinSession(".") != Joined::HandedOver) return false;
                          const bool finished =
                              !fs::exists(".proctor-journal") && readFile("C") == "new c";
                          endSession();
                          return trusted && finished;
                      }),
              0);
}

}  // namespace
}  // namespace proctor
