// SPDX-License-Identifier: MIT
#include "console/change_set.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/files.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

namespace fs = std::filesystem;
using testing::makeTempDir;
using testing::readFile;
using testing::writeFile;

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A process id no process has: the temporary files of a killed writer.
std::string deadPid() {
    const pid_t pid = fork();
    if (pid == 0) _exit(0);
    int status = 0;
    waitpid(pid, &status, 0);
    return std::to_string(pid);
}

class ChangeSetTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = makeTempDir();
        writeFile("A", "old a");
        writeFile("B", "old b");
        writeFile("C", "old c");
    }
    void stage(ChangeSet& change, const std::string& name, const std::string& bytes) {
        TextWriter writer(name);
        writer.writeBytes(bytes);
        change.add(writer);
    }
    std::string dir_;
};

TEST_F(ChangeSetTest, NothingShowsUntilTheCommitThenAllDoesAndNothingIsLeft) {
    ChangeSet change;
    stage(change, "A", "new a");
    stage(change, "B", "new b");
    stage(change, "D", "new d");
    EXPECT_EQ(readFile("A"), "old a");
    EXPECT_FALSE(fs::exists("D"));
    change.commit();
    EXPECT_EQ(readFile("A"), "new a");
    EXPECT_EQ(readFile("B"), "new b");
    EXPECT_EQ(readFile("C"), "old c");
    EXPECT_EQ(readFile("D"), "new d");
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C", "D"}));
}

TEST_F(ChangeSetTest, AChangeNotCommittedLeavesTheOldFilesAndNoTemporaryFile) {
    {
        ChangeSet change;
        stage(change, "A", "new a");
        stage(change, "B", "new b");
    }
    EXPECT_EQ(readFile("A"), "old a");
    EXPECT_EQ(readFile("B"), "old b");
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ChangeSetTest, AFileWrittenAgainReplacesItsEarlierBytesInTheChange) {
    ChangeSet change;
    stage(change, "A", "first");
    stage(change, "A", "second");
    change.commit();
    EXPECT_EQ(readFile("A"), "second");
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(ChangeSetTest, FilesOfTwoDirectoriesAreNotOneChange) {
    fs::create_directory("sub");
    ChangeSet change;
    stage(change, "A", "new a");
    TextWriter other("sub/X");
    EXPECT_THROW(change.add(other), std::logic_error);
    EXPECT_TRUE(namesIn("sub").empty());
}

size_t openDescriptors() {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
    return count;
}

// Files synced together at the commit: the same change as synced one by
// one, with no descriptor left open whether the set is committed (of
// several files, of one, with a file written twice) or dropped.
TEST_F(ChangeSetTest, FilesSyncedAtTheCommitChangeAsOneAndLeaveNoDescriptorOpen) {
    const size_t before = openDescriptors();
    {
        ChangeSet change(FileSync::kAllAtCommit);
        stage(change, "A", "first");
        stage(change, "A", "new a");
        stage(change, "D", "new d");
        EXPECT_EQ(readFile("A"), "old a");
        EXPECT_FALSE(fs::exists("D"));
        change.commit();
    }
    EXPECT_EQ(readFile("A"), "new a");
    EXPECT_EQ(readFile("D"), "new d");
    {
        ChangeSet change(FileSync::kAllAtCommit);
        stage(change, "B", "new b");
        change.commit();
    }
    EXPECT_EQ(readFile("B"), "new b");
    {
        ChangeSet change(FileSync::kAllAtCommit);
        stage(change, "B", "dropped");
        stage(change, "C", "dropped");
    }
    EXPECT_EQ(readFile("B"), "new b");
    EXPECT_EQ(readFile("C"), "old c");
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(openDescriptors(), before);
}

// What a writer killed after its journal was in place leaves: the journal
// and the temporary files not yet renamed. Whichever renames were done, the
// recovery makes every file new and removes the journal.
TEST_F(ChangeSetTest, RecoveryFinishesAChangeKilledAfterItsJournal) {
    const std::string pid = deadPid();
    const std::string journal = "PROCTOR CHANGE 1\n.~A." + pid + ".0\tA\n.~B." + pid +
                                ".0\tB\n.~C." + pid + ".0\tC\nEND 3\n";
    for (int renamed = 0; renamed <= 3; ++renamed) {
        SCOPED_TRACE(std::to_string(renamed) + " renamed before the kill");
        SetUp();
        const char* names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i) {
            const std::string bytes = std::string("new ") + static_cast<char>('a' + i);
            writeFile(i < renamed ? names[i] : ".~" + std::string(names[i]) + "." + pid + ".0",
                      bytes);
        }
        writeFile(kJournalName, journal);
        recoverChanges(".");
        EXPECT_EQ(readFile("A"), "new a");
        EXPECT_EQ(readFile("B"), "new b");
        EXPECT_EQ(readFile("C"), "new c");
        EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C"}));
    }
}

// The next writer into the directory is such a program: the change's
// temporary files belong to a dead process, but they are the change and
// are not removed as leftovers before it is finished.
TEST_F(ChangeSetTest, TheNextWriterFinishesTheChangeBeforeClearingLeftovers) {
    const std::string pid = deadPid();
    writeFile(".~A." + pid + ".0", "new a");
    writeFile(".~B." + pid + ".0", "new b");
    writeFile(".~C." + pid + ".1", "a leftover of no change");
    writeFile(kJournalName,
              "PROCTOR CHANGE 1\n.~A." + pid + ".0\tA\n.~B." + pid + ".0\tB\nEND 2\n");
    TextWriter writer("E");
    writer.writeBytes("e");
    writer.commit();
    EXPECT_EQ(readFile("A"), "new a");
    EXPECT_EQ(readFile("B"), "new b");
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C", "E"}));
}

// A journal that is not one a commit writes moves nothing, and goes.
TEST_F(ChangeSetTest, AJournalThatIsNotOneIsNotObeyed) {
    writeFile(".~X", "planted");
    fs::create_directory("sub");
    const std::vector<std::string> journals = {
        "PROCTOR CHANGE 1\n.~X\tA\n",             // no end line
        "PROCTOR CHANGE 1\n.~X\tA\nEND 2\n",      // a count that does not match
        "PROCTOR CHANGE 2\n.~X\tA\nEND 1\n",      // another heading
        "PROCTOR CHANGE 1\n.~X\tsub/A\nEND 1\n",  // out of the directory
        "PROCTOR CHANGE 1\n.~X\t..\nEND 1\n",     // not a file's name
        "PROCTOR CHANGE 1\nB\tA\nEND 1\n",        // not a temporary file
        "PROCTOR CHANGE 1\n.~X\tA\nEND 1",        // a last line cut short
    };
    for (const std::string& text : journals) {
        SCOPED_TRACE(text);
        writeFile(kJournalName, text);
        recoverChanges(".");
        EXPECT_EQ(readFile("A"), "old a");
        EXPECT_EQ(readFile("B"), "old b");
        EXPECT_EQ(readFile(".~X"), "planted");
        EXPECT_FALSE(fs::exists(kJournalName));
    }
}

TEST_F(ChangeSetTest, RecoveryWithoutAJournalChangesNothing) {
    recoverChanges(".");
    recoverChanges(dir_);
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"A", "B", "C"}));
}

}  // namespace
}  // namespace proctor
