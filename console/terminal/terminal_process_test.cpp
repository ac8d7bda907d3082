// SPDX-License-Identifier: MIT
// Whole programs on a pseudo-terminal: how they leave the terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/pty.h"

namespace proctor {
namespace {

using testing::Pty;

std::string demoPath() {
    const char* path = std::getenv("PROCTOR_TERMINAL_DEMO");
    return path ? path : "";
}

int lineCount(const std::string& path) {
    std::ifstream in(path);
    int n = 0;
    for (std::string line; std::getline(in, line);) ++n;
    return n;
}

// Waits for the program to end; its wait status.
int waitFor(pid_t pid, double limit = 10) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return status;
}

class DemoOnPty : public ::testing::Test {
  protected:
    void SetUp() override {
        if (demoPath().empty()) GTEST_SKIP() << "PROCTOR_TERMINAL_DEMO is not set";
        original = pty.modes();
        char dir[] = "/tmp/terminal-demo-XXXXXX";
        log = std::string(mkdtemp(dir)) + "/log";
        env = {"TERMINAL_DEMO_LOG=" + log, "TERM=xterm"};
        unsetenv("PROCTOR_KEYS");
    }
    void TearDown() override {
        if (!log.empty()) {
            std::remove(log.c_str());
            rmdir(log.substr(0, log.rfind('/')).c_str());
        }
    }
    // Starts the demo and waits until it has drawn and waits for a key.
    pid_t start() {
        const pid_t pid = pty.spawn(demoPath(), env);
        shown = pty.readUntil("ends");
        waitForLog(1);
        return pid;
    }
    void waitForLog(int lines) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (lineCount(log) < lines && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }

    Pty pty;
    termios original{};
    std::string log;
    std::vector<std::string> env;
    std::string shown;
};

TEST_F(DemoOnPty, NormalEndRestoresTheModes) {
    const pid_t pid = start();
    EXPECT_NE(shown.find("TERMINAL DEMO"), std::string::npos);
    EXPECT_FALSE(pty.modes().c_lflag & ICANON) << "raw while it runs";
    pty.type("q");
    const int status = waitFor(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(testing::sameShellModes(pty.modes(), original));
    EXPECT_NE(pty.read().find("\x1b[?25h"), std::string::npos) << "cursor shown again";
}

// Every signal whose default action ends the process.
TEST_F(DemoOnPty, SignalsRestoreTheModes) {
    for (int signal :
         {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGXFSZ, SIGXCPU,
          SIGSYS, SIGTRAP, SIGVTALRM, SIGPROF, SIGIO, SIGPWR, SIGSTKFLT, SIGRTMIN, SIGRTMAX}) {
        const pid_t pid = start();
        kill(pid, signal);
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
        EXPECT_TRUE(testing::sameShellModes(pty.modes(), original)) << "signal " << signal;
        EXPECT_NE(pty.read().find("\x1b[0m\x1b[?25h"), std::string::npos) << "signal " << signal;
        std::remove(log.c_str());
    }
}

// A stop from outside (SIGSTOP cannot be caught) leaves the terminal to
// whatever runs meanwhile; on SIGCONT the program takes it back: raw
// again, and the whole screen repainted over what was drawn.
TEST_F(DemoOnPty, ContinuingAfterAStopTakesTheTerminalBackAndRepaints) {
    const pid_t pid = start();
    kill(pid, SIGSTOP);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status));
    tcsetattr(pty.slave(), TCSANOW, &original);  // a shell's modes, as after a job stops
    pty.read();
    kill(pid, SIGCONT);
    const std::string repaint = pty.readUntil("ends");
    EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos) << "the whole screen again";
    EXPECT_NE(repaint.find("TERMINAL DEMO"), std::string::npos);
    EXPECT_NE(repaint.find("\x1b[?25l"), std::string::npos) << "the cursor hidden again";
    EXPECT_FALSE(pty.modes().c_lflag & ICANON) << "raw again";
    pty.type("q");
    status = waitFor(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(testing::sameShellModes(pty.modes(), original));
}

// SIGTSTP gives the terminal back before the stop. Here no shell could
// continue the program (its session has no job control), so the kernel
// drops the stop and the program carries on, raw and repainted.
TEST_F(DemoOnPty, StopRequestGivesTheTerminalBackFirst) {
    const pid_t pid = start();
    kill(pid, SIGTSTP);
    const std::string afterStop = pty.readUntil("ends");
    const size_t reset = afterStop.find("\x1b[0m\x1b[?25h");
    ASSERT_NE(reset, std::string::npos) << "the terminal restored";
    EXPECT_NE(afterStop.find("TERMINAL DEMO", reset), std::string::npos) << "then repainted";
    EXPECT_FALSE(pty.modes().c_lflag & ICANON);
    pty.type("q");
    const int status = waitFor(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(DemoOnPty, CtrlCEndsTheProgramAndRestoresTheModes) {
    const pid_t pid = start();
    pty.type("\x03");
    const int status = waitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;
    EXPECT_TRUE(testing::sameShellModes(pty.modes(), original));
}

TEST_F(DemoOnPty, CrashRestoresTheModes) {
    const pid_t pid = start();
    pty.type("c");
    const int status = waitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_TRUE(testing::sameShellModes(pty.modes(), original));
}

// A signal while one program hands off to the next (after its last step,
// before the next one's handlers) is kept for the next program, which
// restores the terminal and ends by it.
TEST_F(DemoOnPty, SignalDuringAHandOffStillRestoresTheModes) {
    for (int delayMs : {0, 1, 2, 3, 4, 6, 8, 12, 16, 24}) {
        const pid_t pid = start();
        pty.type("h");
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        kill(pid, SIGTERM);
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << delayMs << " ms";
        EXPECT_TRUE(testing::sameShellModes(pty.modes(), original)) << delayMs << " ms";
        pty.read(0.05);
        std::remove(log.c_str());
    }
}

// A resize while one program hands off to the next is seen by one of
// them: the notice comes up and, once the terminal is large enough again,
// the screen is repainted.
TEST_F(DemoOnPty, ResizeDuringAHandOffIsNotLost) {
    const std::string notice = "Please make this terminal at least 80 x 25 (it is 80 x 24).";
    for (int delayMs : {0, 1, 2, 3, 4, 6, 8}) {
        const pid_t pid = start();
        pty.type("h");
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        pty.resize(24, 80);
        EXPECT_NE(pty.readUntil(notice, 2).find(notice), std::string::npos) << delayMs << " ms";
        pty.resize(25, 80);
        EXPECT_NE(pty.readUntil("ends", 2).find("TERMINAL DEMO"), std::string::npos)
            << delayMs << " ms";
        waitForLog(2);
        pty.type("q");
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << delayMs << " ms";
        pty.read(0.05);
        std::remove(log.c_str());
    }
}

// A terminal that hangs up without a SIGHUP reaching the program (its
// session leader ignores the hang-up): the end of its input ends the
// program as a hang-up does, instead of a poll that wakes for ever.
TEST_F(DemoOnPty, HangUpWithoutSigHupEndsTheProgram) {
    const Pty::Job job = pty.spawnUnderIgnoringLeader(demoPath(), env);
    ASSERT_GT(job.program, 0);
    pty.readUntil("ends");
    waitForLog(1);
    pty.hangUp();
    const int status = waitFor(job.leader);
    if (status == -1) kill(job.program, SIGKILL);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 128 + SIGHUP) << status;
}

// The signals that cannot wait for the backend (a crash's, a processor
// time limit's), sent from outside while one program hands off to the
// next: held across the exec, they are handled once the next program's
// handlers stand, and the terminal is restored as after any crash.
TEST_F(DemoOnPty, CrashSignalDuringAHandOffStillRestoresTheTerminal) {
    for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGXCPU}) {
        for (int delayMs : {0, 1, 2, 3, 4, 6, 8}) {
            const pid_t pid = start();
            pty.type("h");
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
            kill(pid, signal);
            const int status = waitFor(pid);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
                << "signal " << signal << ", " << delayMs << " ms";
            EXPECT_TRUE(testing::sameShellModes(pty.modes(), original))
                << "signal " << signal << ", " << delayMs << " ms";
            const std::string after = pty.read(0.05);
            EXPECT_NE(after.rfind("\x1b[?25h"), std::string::npos)
                << "the cursor shown: signal " << signal << ", " << delayMs << " ms";
            // A terminal left raw would make the next case fail as well.
            tcsetattr(pty.slave(), TCSANOW, &original);
            std::remove(log.c_str());
        }
    }
}

// The mask that the demo or its TOPSHELF shows after `marker`.
std::string blockedAfter(Pty& pty, const std::string& marker) {
    std::string text = pty.readUntil(marker);
    const size_t at = text.find(marker);
    if (at == std::string::npos) return "";
    for (int i = 0; i < 20 && text.size() < at + marker.size() + 16; ++i) text += pty.read(0.05);
    return text.substr(at + marker.size(), 16);
}

// The package's programs keep their signals blocked across a hand-off and
// read them from a descriptor; the site's own menu outside the package
// gets back the mask the chain started with, whether it is left from the
// first program or a later one. Started here with SIGUSR2 blocked.
TEST_F(DemoOnPty, TheProgramOutsideThePackageGetsTheStartingMaskBack) {
    char dir[] = "/tmp/topshelf-XXXXXX";
    const std::string place = mkdtemp(dir);
    const std::string demo = place + "/TERMINAL_DEMO";
    const std::string topShelf = place + "/TOPSHELF";
    ASSERT_EQ(std::system(("cp " + demoPath() + " " + demo).c_str()), 0);
    {
        std::ofstream script(topShelf);
        // Not through sh: dash clears the mask it was started with.
        script << "#!/usr/bin/env -S grep -h SigBlk /proc/self/status\n";
    }
    chmod(topShelf.c_str(), 0755);
    sigset_t usr2;
    sigset_t before;
    sigemptyset(&usr2);
    sigaddset(&usr2, SIGUSR2);
    constexpr const char* kStartingMask = "0000000000000800";  // SIGUSR2 alone
    for (const char* keys : {"t", "ht"}) {
        pthread_sigmask(SIG_BLOCK, &usr2, &before);
        const pid_t pid = pty.spawn(demo, env);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
        pty.readUntil("ends");
        waitForLog(1);
        if (keys == std::string("ht")) {
            pty.type("h");
            waitForLog(2);
        }
        pty.type("s");
        const std::string inside = blockedAfter(pty, "Blocked: ");
        ASSERT_EQ(inside.size(), 16u) << keys;
        const unsigned long long mask = std::stoull(inside, nullptr, 16);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGUSR2})
            EXPECT_TRUE(mask & (1ull << (signal - 1))) << keys << ": " << signal << " blocked";
        pty.type("t");
        EXPECT_EQ(blockedAfter(pty, "SigBlk:\t"), kStartingMask) << keys;
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        tcsetattr(pty.slave(), TCSANOW, &original);
        std::remove(log.c_str());
    }
    // A termination waiting as the package is left ends it there, the
    // terminal restored, before anything outside runs.
    const pid_t pid = pty.spawn(demo, env);
    pty.readUntil("ends");
    waitForLog(1);
    pty.type("T");
    const int status = waitFor(pid);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_TRUE(testing::sameShellModes(pty.modes(), original));
    EXPECT_EQ(pty.read().find("SigBlk"), std::string::npos) << "TOPSHELF ran";
    std::system(("rm -rf " + place).c_str());
}

bool maps(pid_t pid, const std::string& library) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// Sound and terminfo are loaded when first wanted, and what terminfo
// answered travels with a hand-off instead of being asked again. (A
// program linked statically has libtinfo inside: only the sound shows.)
TEST_F(DemoOnPty, LoadsTerminfoOnceAndSoundNeverUnasked) {
    constexpr bool kTinfoShows = !PROCTOR_TINFO_LINKED;
    const pid_t pid = start();
    EXPECT_FALSE(maps(pid, "libasound")) << "no tone played";
    EXPECT_FALSE(maps(pid, "libtinfo")) << "no key sequence read";
    pty.type("\x1bOA");
    pty.readUntil("Key:");
    waitForLog(2);
    EXPECT_EQ(maps(pid, "libtinfo"), kTinfoShows) << "an escape sequence asks terminfo";
    pty.type("h");
    waitForLog(3);
    pty.type("\x1bOB");
    waitForLog(4);
    pty.read();
    EXPECT_FALSE(maps(pid, "libtinfo")) << "the program after the hand-off asked again";
    EXPECT_FALSE(maps(pid, "libasound"));
    pty.type("q");
    EXPECT_EQ(waitFor(pid), 0);
}

TEST_F(DemoOnPty, HandOffSendsNoBytes) {
    for (const char* key : {"h", "d"}) {
        const pid_t pid = start();
        pty.type(key);
        // The first program's last frame, then the second program's start.
        std::string after = pty.readUntil(key == std::string("d") ? "handing off" : "", 2);
        after = after.substr(std::min(after.size(), after.find("handing off") == std::string::npos
                                                        ? after.size()
                                                        : after.find("handing off") + 11));
        waitForLog(2);
        after += pty.read(0.2);
        // "d" draws just before the hand-off: what the next program finds
        // must include that last frame, so the state is to be taken after
        // the last present.
        EXPECT_EQ(after, "") << "key " << key;
        EXPECT_FALSE(pty.modes().c_lflag & ICANON);
        pty.type("q");
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(testing::sameShellModes(pty.modes(), original));
        pty.read();
        std::remove(log.c_str());
    }
}

// The smoke test in a real terminal multiplexer, as a person would run it.
class DemoInTmux : public ::testing::Test {
  protected:
    void SetUp() override {
        if (demoPath().empty()) GTEST_SKIP() << "PROCTOR_TERMINAL_DEMO is not set";
        if (std::system("tmux -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "no tmux";
        socket = "proctor-terminal-" + std::to_string(getpid());
    }
    void TearDown() override { tmux("kill-server 2>/dev/null"); }
    int tmux(const std::string& args) {
        return std::system(("tmux -L " + socket + " -f /dev/null " + args).c_str());
    }
    std::string capture(const std::string& flags = "") {
        const std::string command = "tmux -L " + socket + " capture-pane -p " + flags + " -t demo";
        std::string out;
        if (std::FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t n;
            while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
            pclose(pipe);
        }
        return out;
    }
    // The pane's text once it holds `needle` (or after 10 seconds).
    std::string captureWhen(const std::string& needle) {
        std::string text;
        for (int i = 0; i < 200; ++i) {
            text = capture();
            if (text.find(needle) != std::string::npos) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return text;
    }
    std::string socket;
};

TEST_F(DemoInTmux, DrawsReadsKeysAndEnds) {
    ASSERT_EQ(tmux("new-session -d -s demo -x 80 -y 25 'env -u PROCTOR_KEYS " + demoPath() + "'"),
              0);
    const std::string text = captureWhen("ends");
    EXPECT_EQ(text.substr(0, 14), "TERMINAL DEMO\n");
    EXPECT_NE(text.find("\u2554\u2550\u2557 \u25C4\u2518 -\u25BA caf\u00E9"), std::string::npos)
        << text;
    const std::string colours = capture("-e");
    EXPECT_NE(colours.find("\x1b[97m"), std::string::npos) << "bright white title";
    EXPECT_NE(colours.find("\x1b[5m"), std::string::npos) << "blinking text";

    tmux("send-keys -t demo Down");
    EXPECT_NE(captureWhen("Key: <Down>").find("Key: <Down>"), std::string::npos);
    tmux("send-keys -t demo F2");
    EXPECT_NE(captureWhen("Key: <F2>").find("Key: <F2>"), std::string::npos);
    tmux("send-keys -t demo q");
    bool ended = false;
    for (int i = 0; i < 200 && !ended; ++i) {
        ended = tmux("has-session -t demo 2>/dev/null") != 0;
        if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(ended) << "q ends the program";
}

// The children of process `pid`.
std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

// Stopped from outside under a shell with job control, and brought back
// with fg: the shell finds its terminal usable, and the program repaints
// over the shell's text.
TEST_F(DemoInTmux, StopGivesTheShellItsTerminalAndFgRepaints) {
    ASSERT_EQ(tmux("new-session -d -s demo -x 80 -y 25 'env -i TERM=tmux-256color "
                   "PS1=prompt\\> bash --norc --noprofile'"),
              0);
    captureWhen("prompt>");
    tmux("send-keys -t demo '" + demoPath() + "' Enter");
    captureWhen("ends");
    std::string pane;
    if (std::FILE* pipe =
            popen(("tmux -L " + socket + " display -p -t demo '#{pane_pid}'").c_str(), "r")) {
        char buffer[64] = {};
        if (std::fgets(buffer, sizeof buffer, pipe)) pane = buffer;
        pclose(pipe);
    }
    const std::vector<pid_t> children = childrenOf(std::atoi(pane.c_str()));
    ASSERT_EQ(children.size(), 1u) << "the demo under the shell";

    kill(children[0], SIGTSTP);
    EXPECT_NE(captureWhen("Stopped").find("Stopped"), std::string::npos);
    // The marker is computed, so that the typed command line itself never
    // matches before the shell has run it.
    tmux("send-keys -t demo 'stty -a | grep -o -w -e icanon -e -icanon; echo DONE-$((1+1))' Enter");
    const std::string modes = captureWhen("DONE-2\n");
    EXPECT_NE(modes.find("\nicanon\n"), std::string::npos) << modes;

    tmux("send-keys -t demo fg Enter");
    std::string text;
    for (int i = 0; i < 200; ++i) {
        text = capture();
        if (text.find("Stopped") == std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(text.find("Stopped"), std::string::npos) << text;
    EXPECT_EQ(text.substr(0, 14), "TERMINAL DEMO\n") << text;
    tmux("send-keys -t demo Down");
    EXPECT_NE(captureWhen("Key: <Down>").find("Key: <Down>"), std::string::npos) << "raw again";
    tmux("send-keys -t demo q");
    EXPECT_NE(captureWhen("prompt>").find("prompt>"), std::string::npos);
}

}  // namespace
}  // namespace proctor
