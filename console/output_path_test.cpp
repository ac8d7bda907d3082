// SPDX-License-Identifier: MIT
#include "console/output_path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <thread>

#include "tests/support/test_files.h"

namespace proctor {
namespace {

namespace fs = std::filesystem;
using testing::makeTempDir;
using testing::readFile;
using testing::writeFile;

// Runs writeOutput against real files, links, pipes and devices. Where a write should succeed, the
// tests read back what arrived; where a link, FIFO or device is involved, they also check that it
// is still one afterwards. Refusals are caught as OutputRefused and their text compared, and
// ADD_FAILURE marks a write that went through.
TEST(OutputPath, RegularFilesAreReplacedWholeAndALinkKeepsPointingAtItsTarget) {
    const std::string dir = makeTempDir(false);
    std::ostringstream unused;
    writeOutput(dir + "/new.txt", "fresh", unused);
    EXPECT_EQ(readFile(dir + "/new.txt"), "fresh");

    // Longer than the report that replaces it, so bytes left over from the old text would show in
    // the comparison.
    writeFile(dir + "/target.txt", "old contents that are longer");
    fs::create_symlink(dir + "/target.txt", dir + "/link.txt");
    writeOutput(dir + "/link.txt", "report", unused);
    EXPECT_TRUE(fs::is_symlink(dir + "/link.txt"));
    EXPECT_EQ(readFile(dir + "/target.txt"), "report");
    EXPECT_TRUE(unused.str().empty());
}

TEST(OutputPath, DashIsStandardOutput) {
    std::ostringstream out;
    // No use is passed, so the default Named applies; with InFolder "-" would be an ordinary file
    // name.
    writeOutput("-", "to the screen", out);
    EXPECT_EQ(out.str(), "to the screen");
}

TEST(OutputPath, PipesAreWrittenThroughNotReplaced) {
    const std::string dir = makeTempDir(false);
    std::ostringstream unused;

    // /dev/stdout is a link to /proc/self/fd/1; here the same for a pipe.
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    // Sixteen bytes fit in the pipe's buffer, so one thread can write first and read afterwards.
    writeOutput("/proc/self/fd/" + std::to_string(ends[1]), "through the pipe", unused);
    close(ends[1]);
    // Zeroed and larger than the 16 bytes read, so the text is terminated for the string
    // comparison.
    char buffer[64] = {};
    EXPECT_EQ(read(ends[0], buffer, sizeof buffer), 16);
    EXPECT_STREQ(buffer, "through the pipe");
    close(ends[0]);

    const std::string fifo = dir + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader has it open, so the reader runs in its own
    // thread; the join comes before received is looked at.
    std::thread reader([&] { received = readFile(fifo); });
    writeOutput(fifo, "named pipe", unused);
    reader.join();
    EXPECT_EQ(received, "named pipe");
    struct stat st;
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    writeOutput("/dev/null", "gone", unused);
    struct stat null;
    ASSERT_EQ(stat("/dev/null", &null), 0);
    EXPECT_TRUE(S_ISCHR(null.st_mode));

    // Inside an output folder only files are written: a pipe would stall.
    try {
        // Refused before any open, so the lack of a reader does not hang the test.
        writeOutput(fifo, "x", unused, OutputUse::InFolder);
        ADD_FAILURE() << "written";
    } catch (const OutputRefused& refused) {
        EXPECT_EQ(std::string(refused.what()), fifo + ": cannot write: it is not a file");
    }
}

TEST(OutputPath, WhatIsNeitherFileNorPipeNorTerminalIsRefusedAndLeftAlone) {
    const std::string dir = makeTempDir(false);
    fs::create_directory(dir + "/folder");
    fs::create_symlink(dir + "/nowhere", dir + "/dangling");
    fs::create_symlink("/dev/zero", dir + "/to-zero");
    struct Case {
        std::string path;
        std::string why;
    };
    // The reasons are fragments, looked for anywhere in the message. The link to /dev/zero is
    // judged by its target but named by its own path.
    const Case cases[] = {
        {dir + "/folder", "is a directory"}, {dir + "/dangling", "a symbolic link to nothing"},
        {"/dev/zero", "is a device"},        {"/dev/full", "is a device"},
        {dir + "/to-zero", "is a device"},
    };
    std::ostringstream unused;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            writeOutput(c.path, "x", unused);
            ADD_FAILURE() << "written";
        } catch (const OutputRefused& refused) {
            EXPECT_NE(std::string(refused.what()).find(c.path + ": cannot write: "),
                      std::string::npos);
            EXPECT_NE(std::string(refused.what()).find(c.why), std::string::npos) << refused.what();
        }
    }
    EXPECT_TRUE(fs::is_symlink(dir + "/dangling"));
    // Writing through the dangling link would have created this file.
    EXPECT_FALSE(fs::exists(dir + "/nowhere"));
    EXPECT_TRUE(fs::is_symlink(dir + "/to-zero"));
    struct stat zero;
    ASSERT_EQ(stat("/dev/zero", &zero), 0);
    EXPECT_TRUE(S_ISCHR(zero.st_mode));
}

}  // namespace
}  // namespace proctor
