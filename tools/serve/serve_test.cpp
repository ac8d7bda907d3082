// SPDX-License-Identifier: MIT
// The server's parts that decide what gets through: the keys let into a
// pty, the sign-in and input bounds, the student a name finds, the
// passwords' store and the command line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "tests/support/test_files.h"
#include "tools/serve/class_directory.h"
#include "tools/serve/command_line.h"
#include "tools/serve/key_filter.h"
#include "tools/serve/limits.h"
#include "tools/serve/password_store.h"

namespace serve {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Checks the server's gatekeeping parts directly, without starting a server or a browser session.
// The key filter and the command line are tested with tables of input and expected result. The
// limiters take the time as an argument, so minutes pass without any waiting. The ClassDirectory
// tests run against a small class on disk, laid out afresh for each test, with entries that must
// be found beside entries that must not.
TEST(KeyFilter, OnlyThePackagesKeysGetThrough) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"a", "a"},
        {"Dz9 ?", "Dz9 ?"},
        {"\r", "\r"},
        {"\x1b", "\x1b"},
        {"\x1b[A\x1b[B\x1bOC\x1b[5~\x1b[6~", "\x1b[A\x1b[B\x1bOC\x1b[5~\x1b[6~"},
        {"\x1bOP\x1bOQ\x1b[21~", "\x1bOP\x1bOQ\x1b[21~"},
        {"\x03\x1a\x1c\x04\x11\x13", ""},        // Ctrl-C, Z, \, D, Q, S: no signals, no flow
        {"\x1b[200~rm -rf\x1b[201~", "rm -rf"},  // a paste's brackets dropped whole
        {"\x1b[?1;2c", ""},                      // a report the terminal would answer
        {"\x1bOZ", ""},
        {"\xc3\xa9", ""},  // beyond ASCII: no key of the package
        {"a\nb\tc", "abc"},
    };
    for (const auto& c : cases) EXPECT_EQ(allowedKeys(c.in), c.out) << testing::PrintToString(c.in);
}

TEST(Limits, FailuresRefuseAKeyUntilTheyLeaveTheWindow) {
    // Three failures within five minutes are the limit.
    AttemptLimiter limiter(3, 5min);
    const Clock::time_point t0{};
    // The key is asked about before each failure is recorded, with 0, 1 and 2 failures behind it,
    // so it is still let in each time.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(limiter.refused("ann", t0 + i * 1s));
        limiter.failed("ann", t0 + i * 1s);
    }
    EXPECT_TRUE(limiter.refused("ann", t0 + 10s));
    EXPECT_FALSE(limiter.refused("bob", t0 + 10s)) << "one name's failures are its own";
    // At 301 s the failure from 0 s is more than 300 s old. Those from 1 s and 2 s are at most 300
    // s old, and even two of them are below the limit.
    EXPECT_FALSE(limiter.refused("ann", t0 + 5min + 1s)) << "the first failure has left the window";
    // One failure, a success, then two more failures: without the clearing that would make three
    // and bob would be refused.
    limiter.failed("bob", t0);
    limiter.succeeded("bob");
    limiter.failed("bob", t0);
    limiter.failed("bob", t0);
    EXPECT_FALSE(limiter.refused("bob", t0)) << "a sign-in clears the count";
}

TEST(Limits, InputBudgetAllowsABurstThenItsRate) {
    // A rate of 100 a second with a burst of 300. The first take empties the budget, half a second
    // gives back 50, and a further 10 are then refused.
    InputBudget budget(100, 300);
    const Clock::time_point t0{};
    EXPECT_TRUE(budget.take(300, t0));
    EXPECT_FALSE(budget.take(1, t0));
    EXPECT_TRUE(budget.take(50, t0 + 500ms));
    EXPECT_FALSE(budget.take(10, t0 + 500ms));
    // A minute at 100 a second would add 6000, but the budget stops at 300, so one more is refused
    // right after.
    EXPECT_TRUE(budget.take(300, t0 + 60s)) << "refilled to the burst, no further";
    EXPECT_FALSE(budget.take(1, t0 + 60s));
}

// Lays out a class with two real students, ann and Bob Smith, and three decoys: a hidden
// directory, a directory without PARMS.TXT and a symlink that leads out of the class.
class ClassDirectory : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = proctor::testing::makeTempDir(false);
        for (const char* name : {"ann", "Bob Smith", ".hidden"}) {
            fs::create_directories(root_ + "/class/" + name);
            proctor::testing::writeFile(root_ + "/class/" + name + "/PARMS.TXT", "x");
        }
        fs::create_directories(root_ + "/class/no-test");
        fs::create_directories(root_ + "/outside");
        proctor::testing::writeFile(root_ + "/outside/PARMS.TXT", "x");
        // The target holds a PARMS.TXT of its own, so the link cannot be turned down merely for
        // lacking a test.
        fs::create_directory_symlink(root_ + "/outside", root_ + "/class/link");
        classDir_ = root_ + "/class";
    }
    // Parent of both class and outside, so that a name such as ../outside leads to something that
    // exists.
    std::string root_;
    fs::path classDir_;
};

TEST_F(ClassDirectory, ANameFindsOnlyAStudentsOwnDirectory) {
    std::vector<std::string> names;
    for (const Student& s : listStudents(classDir_)) names.push_back(s.name);
    // The order is by byte value, which puts the capital B before the small a.
    EXPECT_EQ(names, (std::vector<std::string>{"Bob Smith", "ann"}));
    ASSERT_TRUE(findStudent(classDir_, "Bob Smith"));
    EXPECT_EQ(findStudent(classDir_, "Bob Smith")->testDir, classDir_ / "Bob Smith");
    // Some of these would reach a real directory if joined to the class path: ann/../ann is ann
    // again. A name must match a listed student exactly, so case, a trailing newline and path
    // parts all rule it out. The length 5 keeps the NUL byte in the last name, which a C string
    // would cut to ann.
    for (const std::string& name :
         {std::string(), std::string("Ann"), std::string("../outside"), std::string("ann/.."),
          std::string("ann/../ann"), std::string("/etc"), std::string("link"),
          std::string("no-test"), std::string(".hidden"), std::string("."), std::string(".."),
          std::string("ann\n"), std::string("ann\0x", 5)}) {
        EXPECT_FALSE(findStudent(classDir_, name)) << name;
    }
}

TEST_F(ClassDirectory, SectionsFinishedFromSectNum) {
    EXPECT_EQ(sectionsFinished(classDir_ / "ann"), 0);
    // The count is the number on the first line, read in spite of the blanks and the carriage
    // return around it. Before the file exists the count is 0.
    proctor::testing::writeFile((classDir_ / "ann" / "sect.num").string(), " 2 \r\n 0 \r\n");
    EXPECT_EQ(sectionsFinished(classDir_ / "ann"), 2);
}

TEST_F(ClassDirectory, PasswordsAreStoredAsHashesTheOwnerAloneReads) {
    ASSERT_TRUE(startSodium());
    const std::string password = newPassword();
    EXPECT_EQ(password.size(), 10u);
    // Characters that are easily mistaken for each other on a printed sheet must not appear.
    EXPECT_EQ(password.find_first_of("0O1lI"), std::string::npos);
    EXPECT_NE(newPassword(), password);
    writeStudentHashes(classDir_,
                       {{"ann", hashPassword(password)}, {"Bob Smith", hashPassword("b")}});
    const auto hashes = readStudentHashes(classDir_);
    ASSERT_EQ(hashes.size(), 2u);
    EXPECT_TRUE(hashes.at("ann").starts_with("$argon2id$"));
    EXPECT_TRUE(passwordMatches(hashes.at("ann"), password));
    EXPECT_FALSE(passwordMatches(hashes.at("ann"), password + "x"));
    EXPECT_FALSE(passwordMatches(hashes.at("Bob Smith"), password));
    const std::string text =
        proctor::testing::readFile((classDir_ / kStudentPasswordsFile).string());
    // The plain password must not appear anywhere in the stored file.
    EXPECT_EQ(text.find(password), std::string::npos);
    struct stat st {};
    ASSERT_EQ(stat((classDir_ / kStudentPasswordsFile).c_str(), &st), 0);
    // Masked to the permission bits, since st_mode also holds the file type.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Storing students' hashes must not make a teacher's hash appear.
    EXPECT_FALSE(readTeacherHash(classDir_));
}

TEST(ServeCommandLine, OptionsAndTheirErrors) {
    std::string error;
    auto inv = readServeCommandLine({"class", "--listen", "0.0.0.0:9000", "--tls-cert", "c",
                                     "--tls-key", "k", "--idle-timeout", "60"},
                                    error);
    ASSERT_TRUE(inv) << error;
    EXPECT_EQ(inv->host, "0.0.0.0");
    EXPECT_EQ(inv->port, 9000);
    EXPECT_EQ(inv->idleSeconds, 60);
    // The brackets are stripped from the host, port 0 is accepted, and an option may come before
    // the class directory.
    inv = readServeCommandLine({"--listen", "[::1]:0", "class"}, error);
    ASSERT_TRUE(inv) << error;
    EXPECT_EQ(inv->host, "::1");
    EXPECT_EQ(inv->port, 0);
    inv = readServeCommandLine({"passwords", "class", "ann"}, error);
    ASSERT_TRUE(inv) << error;
    EXPECT_EQ(inv->command, ServeCommand::Passwords);
    EXPECT_EQ(inv->names, std::vector<std::string>{"ann"});
    // Each message is compared whole, so a change of wording must be made here too. 8080 lacks a
    // host, and 70000 is above 65535, the highest port.
    const struct {
        std::vector<std::string> args;
        std::string error;
    } wrong[] = {
        {{}, "which class? (proctor serve CLASSDIR)"},
        {{"c", "--listen", "8080"}, "--listen 8080: not HOST:PORT (as 127.0.0.1:8080)"},
        {{"c", "--listen", "h:70000"}, "--listen h:70000: not HOST:PORT (as 127.0.0.1:8080)"},
        {{"c", "--tls-cert", "x"}, "--tls-cert and --tls-key go together"},
        {{"c", "--max-sessions", "0"}, "--max-sessions 0: not a number from 1 to 86400"},
        {{"c", "d"}, "one class directory only (got 'c' and 'd')"},
        {{"c", "--shell"}, "unknown option '--shell'"},
        {{"passwords"}, "passwords: which class? (proctor serve passwords CLASSDIR)"},
    };
    for (const auto& w : wrong) {
        EXPECT_FALSE(readServeCommandLine(w.args, error));
        EXPECT_EQ(error, w.error);
    }
}

}  // namespace
}  // namespace serve
