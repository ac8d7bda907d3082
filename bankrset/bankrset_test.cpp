// SPDX-License-Identifier: MIT
#include "bankrset/bankrset.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "tests/support/test_console.h"
#include "tests/support/test_files.h"

namespace bankrset {
namespace {

using proctor::testing::dosText;
using proctor::testing::Outcome;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// Runs the reset tool on a temporary directory that stands in for drive A, then compares the files
// left behind, the screen rows and the sound log with what is expected. The fixture points
// PROCTOR_DRIVE_A at the directory before a test body starts and clears it afterwards. A test
// writes its index files first and then calls runTool, which replaces the console, so row and
// sounds must be read after it and show the latest run.
struct DriveA : ::testing::Test {
    DriveA() : dir(proctor::testing::makeTempDir(false)) {
        setenv("PROCTOR_DRIVE_A", dir.c_str(), 1);
    }
    ~DriveA() override { unsetenv("PROCTOR_DRIVE_A"); }

    std::string path(int n) const { return dir + "/BANKIDX." + std::to_string(n); }
    Outcome runTool() {
        console = proctor::testing::makeTestConsole("x", "BANKRSET");
        return proctor::testing::runToEnd(*console, run);
    }
    std::string row(int r) const {
        std::string text = console.console->screen().rowText(r);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    const std::vector<std::string>& sounds() const { return console.backend->soundLog(); }

    std::string dir;
    proctor::testing::TestConsole console;
};

// The value is passed in the form the tool writes, with its sign position and trailing space, for
// example " 12 "; the five zero records and New follow.
std::string fresh(const std::string& title, const std::string& value) {
    return dosText({title, value, " 0 ", " 0 ", " 0 ", " 0 ", " 0 ", "New"});
}

TEST_F(DriveA, ResetsFilesUpToTheFirstMissingOne) {
    for (int n = 1; n <= 4; ++n) {
        writeFile(path(n), dosText({"Drill " + std::to_string(n), std::to_string(10 * n), " 7 ",
                                    " 5 ", " 71 ", " 2 ", " 30 ", "Tutor"}));
    }
    // File 5 is absent, so the unchanged bytes of file 6 show that the loop stops at the gap
    // instead of skipping it.
    const std::string sixth = dosText({"Drill 6", "60", " 1 "});
    writeFile(path(6), sixth);

    const Outcome outcome = runTool();
    EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(readFile(path(n)),
                  fresh("Drill " + std::to_string(n), " " + std::to_string(10 * n) + " "));
    }
    EXPECT_EQ(readFile(path(6)), sixth);

    EXPECT_EQ(row(1), "INIT drill IDX FILES: INSERT ZOR DISK INTO DRIVE 1. PRESS ANY KEY...");
    EXPECT_EQ(row(2), "");
    EXPECT_EQ(row(3), "");
    // The prompt takes row 1 and two line ends leave rows 2 and 3 blank, so the log line of file n
    // lands on row 3 + n.
    for (int n = 1; n <= 4; ++n) {
        EXPECT_EQ(row(3 + n), "Now initializing A:BANKIDX." + std::to_string(n) + " - Drill " +
                                  std::to_string(n));
    }
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(row(9), "No more IDX files. Initialization complete. Have a nice day.");
    const proctor::Screen& screen = console->screen();
    // The lead text is 17 characters and the file name 11, so the bright name fills columns 18 to
    // 28.
    for (int column = 1; column <= 35; ++column) {
        EXPECT_EQ(screen.cell(4, column).colour, column >= 18 && column <= 28 ? 15 : 7) << column;
    }
    // One beep for each of the four files and two at the normal end.
    EXPECT_EQ(sounds(), std::vector<std::string>(6, "beep"));
}

TEST_F(DriveA, KeepsTitleAndFirstFieldOnly) {
    writeFile(path(1), dosText({"Mixed, with a comma", "12,abc", "junk"}));
    writeFile(path(2), dosText({"", "  2.5  ", "x"}));
    // The number ends at the end of the file, with no line end after it, and must still be read.
    writeFile(path(3), "Last line without an end\r\n-4");
    runTool();
    EXPECT_EQ(readFile(path(1)), fresh("Mixed, with a comma", " 12 "));
    EXPECT_EQ(readFile(path(2)), fresh("", " 2.5 "));
    EXPECT_EQ(readFile(path(3)), fresh("Last line without an end", "-4 "));
    EXPECT_EQ(row(6), "Now initializing A:BANKIDX.3 - Last line without an end");
}

TEST_F(DriveA, RunningTwiceGivesTheFilesOfOneRun) {
    writeFile(path(1), dosText({"Once", "12,abc", "1", "2"}));
    writeFile(path(2), dosText({"Twice", "0.75"}));
    runTool();
    const std::string first = readFile(path(1)), second = readFile(path(2));
    // The second run reads the tool's own output, so " .75 " without its leading zero has to read
    // back as the same value.
    runTool();
    EXPECT_EQ(readFile(path(1)), first);
    EXPECT_EQ(readFile(path(2)), second);
    EXPECT_EQ(second, fresh("Twice", " .75 "));
}

TEST_F(DriveA, TitleOnlyFileEndsWithErrorLineAndStaysUnchanged) {
    writeFile(path(1), dosText({"Good", "3"}));
    writeFile(path(2), dosText({"Title only"}));
    writeFile(path(3), dosText({"Never reached", "3"}));
    const Outcome outcome = runTool();
    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(outcome.status, 1);
    // The failed read of file 2 still commits the change gathered so far, which holds file 1.
    EXPECT_EQ(readFile(path(1)), fresh("Good", " 3 "));
    EXPECT_EQ(readFile(path(2)), dosText({"Title only"}));
    EXPECT_EQ(readFile(path(3)), dosText({"Never reached", "3"}));
    EXPECT_EQ(row(5), "ERROR # 62  AT LINE #  20 !!");
    EXPECT_EQ(sounds(), (std::vector<std::string>{"beep", "tone 145 5"}));
}

TEST_F(DriveA, NoDriveAIsDiskNotReady) {
    // This undoes the constructor's setting. The failure is reported at step 20, the first read,
    // and without a log line the error stands on row 4.
    unsetenv("PROCTOR_DRIVE_A");
    const Outcome outcome = runTool();
    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(row(4), "ERROR # 71  AT LINE #  20 !!");
}

TEST_F(DriveA, FailedRewriteLeavesTheOldFile) {
    const std::string old = dosText({"Big enough to read", "25", " 9 ", " 9 ", "Test"});
    writeFile(path(1), old);
    // Files may grow to 8 bytes only: the rewrite fails half-way.
    struct rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    struct rlimit small = saved;
    small.rlim_cur = 8;
    // Growing a file past the limit raises SIGXFSZ, which by default ends the process; ignored, it
    // turns into a failed write that the tool can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &small);
    const Outcome outcome = runTool();
    // Restored before the checks, because the limit holds for the whole process. Just the soft
    // limit was lowered, so it may be raised again without privileges.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(outcome.kind, Outcome::Kind::End);
    EXPECT_EQ(readFile(path(1)), old);
    // Step 40 places the failure in the rewrite of the file, before the commit at step 50.
    EXPECT_EQ(row(5), "ERROR # 61  AT LINE #  40 !!");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        left.push_back(entry.path().filename().string());
    }
    // No half-written file may stay beside the old one.
    EXPECT_EQ(left, std::vector<std::string>{"BANKIDX.1"});
}

}  // namespace
}  // namespace bankrset
