// SPDX-License-Identifier: MIT
#include "tools/results/folder_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/failure.h"
#include "tests/support/test_files.h"
#include "tools/results/read_ahead.h"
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

bool sameSnapshot(const FolderSnapshot& a, const FolderSnapshot& b) {
    if (a.listed != b.listed || a.entries.size() != b.entries.size()) return false;
    for (size_t i = 0; i < a.entries.size(); ++i)
        if (a.entries[i].name != b.entries[i].name || a.entries[i].type != b.entries[i].type)
            return false;
    if (a.files.size() != b.files.size()) return false;
    for (size_t i = 0; i < a.files.size(); ++i)
        if (a.files[i].first.name != b.files[i].first.name ||
            a.files[i].second != b.files[i].second)
            return false;
    return true;
}

// More folders than the reader keeps ahead, of files of every size: each
// comes out whole and in its turn, the ring's room used again between.
TEST(ReadAhead, EveryFolderComesInOrderAsItWouldBeReadAlone) {
    const std::string dir = proctor::testing::makeTempDir(false);
    std::vector<std::string> folders;
    for (int f = 0; f < 300; ++f) {
        const std::string folder = "s" + std::to_string(f);
        fs::create_directories(dir + "/" + folder);
        writeFile(dir + "/" + folder + "/A", std::string(static_cast<size_t>(f * 37 % 5000), 'a'));
        if (f % 3 != 0) writeFile(dir + "/" + folder + "/B", folder);
        if (f % 7 == 0) fs::create_directories(dir + "/" + folder + "/C");
        folders.push_back(f % 50 == 0 ? folder + "-missing" : folder);
    }
    const std::vector<WantedFile> wanted = {{"A", 4000}, {"B", 100}, {"C", 100}};
    const int from = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(from, 0);
    {
        ReadAhead ahead(from, folders, wanted);
        for (const std::string& folder : folders) {
            SCOPED_TRACE(folder);
            FolderSnapshot alone;
            snapshotFolder(from, folder, wanted, alone);
            const FolderSnapshot read = ahead.next();
            EXPECT_TRUE(sameSnapshot(read, alone));
            EXPECT_EQ(read.listed, folder.find("-missing") == std::string::npos);
        }
    }
    {
        // Given up half-way: the reader stops.
        ReadAhead ahead(from, folders, wanted);
        ahead.next();
    }
    ::close(from);
}

}  // namespace
}  // namespace results
