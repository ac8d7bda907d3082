// SPDX-License-Identifier: MIT
#include "tools/proctor/process.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

// Builds an argv from a program path and its arguments, then either spawns a child and waits for
// its status or replaces the current process. Both routes hand the program this process's
// environment.
extern char** environ;

namespace proctor_cmd {
namespace {

// The returned pointers point into `words`, so the caller keeps that vector alive and unchanged
// until the spawn or exec has used them.
std::vector<char*> argvOf(const std::filesystem::path& program, std::vector<std::string>& words,
                          const std::vector<std::string>& args) {
    words.clear();
    words.push_back(program.filename().string());
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return argv;
}

}  // namespace

int runAndWait(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::vector<char*> argv = argvOf(program, words, args);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return 127;
    int status = 0;
    // A signal can interrupt the wait with EINTR while the child still runs, so only other errors
    // give up.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return 127;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return 128 + WTERMSIG(status);
}

void execProgram(const std::filesystem::path& program, const std::vector<std::string>& args) {
    std::vector<std::string> words;
    std::vector<char*> argv = argvOf(program, words, args);
    execv(program.c_str(), argv.data());
}

}  // namespace proctor_cmd
