// SPDX-License-Identifier: MIT
#include "tools/results/folder_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "console/failure.h"
#include "tests/support/test_files.h"
#include "tools/results/working_directory.h"

namespace results {
namespace {

namespace fs = std::filesystem;
using proctor::testing::writeFile;

// What read() makes of `name`: its bytes, "(none)", or the failure's text.
std::string outcome(FolderFiles& files, const std::string& name, size_t limit = 100) {
    std::string bytes;
    try {
        return files.read(name, limit, bytes) ? bytes : "(none)";
    } catch (const proctor::Failure& failure) {
        return std::string("failure: ") + failure.what();
    }
}

// Each kind of entry a student's folder may hold, read as the package's
// readers read it: the regular files listed take a shorter way than the
// rest, and must come to the same.
TEST(FolderFiles, EveryKindOfEntryIsReadOrRefusedAsThePackageDoes) {
    const std::string dir = proctor::testing::makeTempDir(false);
    fs::create_directories(dir + "/student");
    const std::string in = dir + "/student/";
    writeFile(in + "SECTRES.1", "results");
    writeFile(in + "sectdat.1", "lower case");
    writeFile(in + "Big", std::string(200000, 'b'));
    fs::create_symlink("SECTRES.1", in + "LINKED");
    writeFile(dir + "/secret", "another's");
    fs::create_symlink("../secret", in + "OUTSIDE");
    ASSERT_EQ(::mkfifo((in + "FIFO").c_str(), 0600), 0);
    fs::create_directories(in + "FOLDER");

    const WorkingDirectory inside(dir + "/student");
    FolderFiles files;
    struct Case {
        const char* name;
        std::string expected;  // bytes, "(none)", or the start of the failure
    };
    const Case cases[] = {
        {"SECTRES.1", "results"},
        {"SECTDAT.1", "lower case"},
        {"LINKED", "results"},
        {"ANSWERS.2", "(none)"},
        {"OUTSIDE", "failure: error 75 (path/file access error): OUTSIDE is a link that leads out"},
        {"FIFO", "failure: error 75 (path/file access error): FIFO is not a regular file"},
        {"FOLDER", "failure: error 75 (path/file access error): FOLDER is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string got = outcome(files, c.name);
        EXPECT_EQ(got.substr(0, c.expected.size()), c.expected);
    }
    // Past the limit by one byte, so that the caller sees it; whole below it.
    EXPECT_EQ(outcome(files, "Big", 1000).size(), 1001u);
    EXPECT_EQ(outcome(files, "Big", 300000).size(), 200000u);

    // A file made after the listing is found once the listing is forgotten.
    writeFile(in + "ANSWERS.2", "new");
    files.forgetListing();
    EXPECT_EQ(outcome(files, "ANSWERS.2"), "new");
}

}  // namespace
}  // namespace results
