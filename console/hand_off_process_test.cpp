// SPDX-License-Identifier: MIT
// The hand-off between two real processes in the headless console.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "console/carried_state.h"
#include "tests/support/test_files.h"

namespace proctor {
namespace {

// Runs `program` from the test programs' directory after `prepare` has run
// in its process, its standard error going to `err` when one is named;
// returns its exit status, or -1 when it did not exit.
int runPrepared(const std::string& program, const std::string& err,
                const std::function<void()>& prepare) {
    const std::string path = std::string(HANDOFF_TEST_DIR) + "/" + program;
    const pid_t pid = fork();
    if (pid == 0) {
        if (!err.empty()) freopen(err.c_str(), "w", stderr);
        prepare();
        execl(path.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::function<void()> withEnvironment(const std::vector<std::string>& env) {
    return [&env] {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    };
}

// Runs `program` with the given environment additions.
int run(const std::string& program, const std::vector<std::string>& env) {
    return runPrepared(program, "", withEnvironment(env));
}

std::vector<std::string> frameHeaders(const std::string& transcript) {
    std::vector<std::string> headers;
    size_t pos = 0;
    while ((pos = transcript.find("== ", pos)) != std::string::npos) {
        const size_t end = transcript.find('\n', pos);
        headers.push_back(transcript.substr(pos, end - pos));
        pos = end;
    }
    return headers;
}

TEST(HandOffProcessTest, ScreenKeysScriptAndClockCarryAcross) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "<wait 2> a <F1>\n");
    ASSERT_EQ(run("PING", {"PROCTOR_KEYS=" + dir + "/keys", "PROCTOR_TRANSCRIPT=" + dir + "/t"}),
              3);
    const std::string t = testing::readFile(dir + "/t");
    EXPECT_EQ(frameHeaders(t), (std::vector<std::string>{
                                   "== 1 PING key=a cursor=1,5,off time=2",
                                   "== 2 PONG key=<F1> cursor=3,5,off time=2",
                                   "== 3 PONG out-of-keys cursor=4,6,off time=2",
                               }));
    EXPECT_NE(t.find("pong saw ping"), std::string::npos);
    EXPECT_NE(t.find("F1=Q"), std::string::npos);
    EXPECT_NE(t.find("key=Q"), std::string::npos);
}

// A transcript and a program log left by an earlier run are started afresh
// by the first program of the next chain; the rest of the chain appends.
TEST(HandOffProcessTest, AChainStartsItsTranscriptAndProgramLogAfresh) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "a <F1>\n");
    const std::vector<std::string> env = {"PROCTOR_KEYS=" + dir + "/keys",
                                          "PROCTOR_TRANSCRIPT=" + dir + "/t",
                                          "PROCTOR_PROGRAM_LOG=" + dir + "/log"};
    ASSERT_EQ(run("PING", env), 3);
    const std::string first = testing::readFile(dir + "/t");
    ASSERT_EQ(run("PING", env), 3);
    EXPECT_EQ(testing::readFile(dir + "/t"), first);
    EXPECT_EQ(frameHeaders(first).size(), 3u);
    EXPECT_EQ(testing::readFile(dir + "/log"), "PING\nPONG\n");
}

TEST(HandOffProcessTest, ProgramStartedDirectlyOrWithAStaleStateStartsClear) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "x\n");
    for (const std::string stale : {"PROCTOR_CONSOLE_STATE=", "PROCTOR_CONSOLE_STATE=1",
                                    "PROCTOR_CONSOLE_STATE=987654", "PROCTOR_CONSOLE_STATE=zz"}) {
        std::remove((dir + "/t").c_str());
        EXPECT_EQ(run("PONG",
                      {"PROCTOR_KEYS=" + dir + "/keys", "PROCTOR_TRANSCRIPT=" + dir + "/t", stale}),
                  3);
        EXPECT_NE(testing::readFile(dir + "/t").find("pong saw nothing"), std::string::npos)
            << stale;
    }
}

// Runs PING with `env`, its standard error going to `err`; returns its
// exit status.
int runCapturingErrors(const std::vector<std::string>& env, const std::string& err) {
    return runPrepared("PING", err, withEnvironment(env));
}

// Starts PONG as if handed off to with the state that `forge` makes from a
// sound one of this pid; returns its exit status, its errors in `err`.
int runWithCarriedState(const std::string& dir,
                        const std::function<std::string(int64_t pid)>& forge,
                        const std::string& err) {
    return runPrepared("PONG", err, [&] {
        const std::string bytes = forge(getpid());
        const int fd = memfd_create("forged", 0);
        if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) _exit(126);
        setenv("PROCTOR_CONSOLE_STATE", std::to_string(fd).c_str(), 1);
        setenv("PROCTOR_KEYS", (dir + "/keys").c_str(), 1);
    });
}

CarriedState withShare(std::string share) {
    CarriedState state;
    state.backendState = std::move(share);
    return state;
}

std::string headlessShare(double clock) {
    StateWriter w;
    w.f64(clock);
    w.f64(-1);
    w.i64(0);
    w.u32(0);
    w.u32(0);
    return w.bytes();
}

TEST(HandOffProcessTest, ForgedOrDamagedStateEndsWithItsReport) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "x\n");
    const std::string err = dir + "/err";
    const std::pair<const char*, std::function<std::string(int64_t)>> cases[] = {
        {"clock of 1e17",
         [](int64_t pid) { return encodeCarriedState(withShare(headlessShare(1e17)), pid); }},
        {"share cut short", [](int64_t pid) { return encodeCarriedState(withShare("abc"), pid); }},
        {"colour 40 in a cell",
         [](int64_t pid) {
             std::string bytes = encodeCarriedState(withShare(headlessShare(0)), pid);
             bytes[33] = 40;  // the colour of the first cell
             return bytes;
         }},
    };
    for (const auto& [what, forge] : cases) {
        EXPECT_EQ(runWithCarriedState(dir, forge, err), 1) << what;
        EXPECT_EQ(testing::readFile(err),
                  "PONG: the console state carried from the previous program is damaged\n")
            << what;
    }
    // The sound state it was forged from is taken.
    EXPECT_EQ(
        runWithCarriedState(
            dir, [](int64_t pid) { return encodeCarriedState(withShare(headlessShare(0)), pid); },
            err),
        3);
}

// A state longer than the first read of it is read again whole, and one
// that the file holds only in part is damaged.
TEST(HandOffProcessTest, StateLongerThanItsFirstReadIsTakenWhole) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "x\n");
    const auto runWith = [&](size_t keep) {
        std::remove((dir + "/t").c_str());
        return runPrepared("PONG", dir + "/err", [&] {
            CarriedState state = withShare(headlessShare(0));
            state.functionKeys[0] = "Q";
            state.functionKeys[1] = std::string(40000, 'k');
            std::string bytes = encodeCarriedState(state, getpid());
            bytes.resize(bytes.size() - keep);
            const int fd = memfd_create("long", 0);
            if (write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
                _exit(126);
            setenv("PROCTOR_CONSOLE_STATE", std::to_string(fd).c_str(), 1);
            setenv("PROCTOR_KEYS", (dir + "/keys").c_str(), 1);
            setenv("PROCTOR_TRANSCRIPT", (dir + "/t").c_str(), 1);
        });
    };
    ASSERT_EQ(runWith(0), 3);
    EXPECT_NE(testing::readFile(dir + "/t").find("F1=Q"), std::string::npos);
    EXPECT_EQ(runWith(1), 1);
    EXPECT_EQ(testing::readFile(dir + "/err"),
              "PONG: the console state carried from the previous program is damaged\n");
}

TEST(HandOffProcessTest, BadKeyScriptStopsWithItsMessage) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "a\n<Entr>\n");
    const std::string err = dir + "/err";
    EXPECT_EQ(runCapturingErrors({"PROCTOR_KEYS=" + dir + "/keys"}, err), 1);
    EXPECT_EQ(testing::readFile(err), "PING: " + dir + "/keys:2: unknown token <Entr>\n");
}

TEST(HandOffProcessTest, KeyScriptThatCannotBeReadStopsWithTheReason) {
    const std::string dir = testing::makeTempDir(false);
    const std::string err = dir + "/err";
    EXPECT_EQ(runCapturingErrors({"PROCTOR_KEYS=" + dir + "/missing"}, err), 1);
    EXPECT_EQ(testing::readFile(err),
              "PING: cannot read key script " + dir + "/missing: No such file or directory\n");
}

// The console state goes to the next program in a memory file; when it
// cannot be written the hand-off fails like any start of a program that
// fails, with its one line and status 1, not an abort.
TEST(HandOffProcessTest, StateThatCannotBeCarriedEndsTheRunWithItsReport) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "a\n");
    const std::string err = dir + "/err";
    const int status = runPrepared("PING", err, [&] {
        // Too small a file size for the state: its write fails with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit small{100, 100};
        setrlimit(RLIMIT_FSIZE, &small);
        setenv("PROCTOR_KEYS", (dir + "/keys").c_str(), 1);
    });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(testing::readFile(err).rfind("PING: cannot start ", 0), 0u) << testing::readFile(err);
}

// A transcript that cannot be written would lose every frame of the run
// while the run itself looks fine.
TEST(HandOffProcessTest, TranscriptThatCannotBeWrittenStopsWithItsMessage) {
    const std::string dir = testing::makeTempDir(false);
    testing::writeFile(dir + "/keys", "a\n");
    const std::string err = dir + "/err";
    const std::string transcript = dir + "/no-such-dir/t";
    EXPECT_EQ(runCapturingErrors(
                  {"PROCTOR_KEYS=" + dir + "/keys", "PROCTOR_TRANSCRIPT=" + transcript}, err),
              1);
    EXPECT_EQ(testing::readFile(err),
              "PING: cannot write the transcript " + transcript + ": No such file or directory\n");
}

}  // namespace
}  // namespace proctor
