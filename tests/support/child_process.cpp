// SPDX-License-Identifier: MIT
#include "tests/support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>

#include "tests/support/test_files.h"

namespace proctor::testing {

namespace {

// Starts a program in a forked child with its output and errors sent to files in a fresh temporary
// directory, then waits and reads those files back. Files, unlike pipes, cannot fill up and block
// the child while the parent only waits. runChild waits through waitUntil when there is a time
// limit and plainly otherwise; both ways turn the wait status into one number through statusOf.
int statusOf(int status) {
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Waits for the child, killing it past `deadline`: -1 then.
int waitUntil(pid_t pid, std::chrono::steady_clock::time_point deadline) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, so the loop ends as soon as it
    // has been reaped.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            // The killed child must still be reaped, or it would stay a zombie.
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return statusOf(status);
}

}  // namespace

ChildRun runChild(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& directory, const ChildOptions& options) {
    const std::string capture = makeTempDir(false);
    const std::string outPath = capture + "/out";
    const std::string errPath = capture + "/err";
    const auto deadline = std::chrono::steady_clock::now() + options.timeLimit;
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        unsetenv("PROCTOR_CONSOLE_STATE");
        for (const std::string& setting : options.environment) {
            // putenv keeps the pointer instead of copying; the strings in options outlive the
            // exec.
            putenv(const_cast<char*>(setting.c_str()));
        }
        // From here a relative program path is resolved against the new directory. Status 126
        // means the setup failed, 127 that the exec did.
        if (chdir(directory.c_str()) != 0) _exit(126);
        const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) _exit(126);
        close(out);
        close(err);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    ChildRun run;
    if (options.timeLimit.count() > 0) {
        run.status = waitUntil(pid, deadline);
    } else {
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = statusOf(status);
    }
    run.out = readFile(outPath);
    run.err = readFile(errPath);
    return run;
}

}  // namespace proctor::testing
