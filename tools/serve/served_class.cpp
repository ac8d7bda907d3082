// SPDX-License-Identifier: MIT
#include "tools/serve/served_class.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "tests/support/test_files.h"

// Runs the built programs as child processes so that tests can use a real class and a real server.
// runProgram runs one to its end and returns its status and output. The ServedClass constructor
// uses it to lay out a class and set the passwords, then forks proctor-serve and learns the port
// from the line the server prints. The destructor stops that server.
extern char** environ;

namespace serve::testing {

namespace {

// Builds the null-terminated array that execve wants. The pointers lead into the caller's strings,
// so those must outlive the result and stay unchanged.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::string builtProgram(const std::string& name) {
    const char* dir = std::getenv("PROCTOR_BIN_DIR");
    if (dir == nullptr) throw std::runtime_error("PROCTOR_BIN_DIR is not set (run through ctest)");
    return std::string(dir) + "/" + name;
}

// Input and output go through files, not pipes, so a child that writes a lot cannot block on a
// full pipe while the parent waits for it. The status is the exit code, or 128 plus the signal
// number: SIGKILL, 9, gives 137. 126 means the directory could not be entered, 127 that the
// program could not be run.
Run runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::string& input,
               const std::vector<std::string>& environment) {
    const std::string outFile = proctor::testing::makeTempDir(false) + "/out";
    const std::string errFile = outFile + ".err";
    const std::string inFile = outFile + ".in";
    proctor::testing::writeFile(inFile, input);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp;
    for (char** e = environ; *e != nullptr; ++e) envp.emplace_back(*e);
    envp.insert(envp.end(), environment.begin(), environment.end());
    const pid_t pid = fork();
    if (pid == 0) {
        // _exit leaves without running the parent's exit handlers or flushing its copied stdio
        // buffers a second time.
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(open(inFile.c_str(), O_RDONLY), 0);
        dup2(open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        execve(program.c_str(), pointers(argv).data(), pointers(envp).data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status),
            proctor::testing::readFile(outFile), proctor::testing::readFile(errFile)};
}

ServedClass::ServedClass(const std::vector<std::string>& students,
                         const std::vector<std::string>& options) {
    root_ = proctor::testing::makeTempDir(false);
    std::string roster;
    for (const std::string& name : students) roster += name + "\n";
    proctor::testing::writeFile(root_ + "/roster.txt", roster);
    const Run made =
        runProgram(builtProgram("proctor"), {"new", "class", "--students", "roster.txt"}, root_);
    if (made.status != 0) throw std::runtime_error("proctor new: " + made.err);
    const Run sheet = runProgram(builtProgram("proctor"), {"serve", "passwords", "class"}, root_);
    if (sheet.status != 0) throw std::runtime_error("proctor serve passwords: " + sheet.err);
    std::istringstream lines(sheet.out);
    std::string line;
    // Each line is NAME<TAB>PASSWORD, split at the first tab.
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        passwords_[line.substr(0, tab)] = line.substr(tab + 1);
    }
    const Run teacher = runProgram(builtProgram("proctor"), {"serve", "teacher-password", "class"},
                                   root_, std::string(kTeacherPassword) + "\n");
    if (teacher.status != 0) throw std::runtime_error("teacher-password: " + teacher.err);

    int out[2];
    // Close-on-exec drops both pipe ends in the server, while the copy dup2 makes on descriptor 1
    // stays open.
    if (pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
    std::vector<std::string> argv = {builtProgram("proctor-serve"), "class", "--listen",
                                     "127.0.0.1:0"};
    if (geteuid() == 0) argv.push_back("--allow-root");
    argv.insert(argv.end(), options.begin(), options.end());
    const std::string errFile = root_ + "/server.err";
    server_ = fork();
    if (server_ == 0) {
        if (chdir(root_.c_str()) != 0) _exit(126);
        dup2(out[1], 1);
        dup2(open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        execv(argv[0].c_str(), pointers(argv).data());
        _exit(127);
    }
    // With the parent's write end closed, a server that exits early ends the read at once instead
    // of leaving poll to wait out its time.
    close(out[1]);
    // The first line names the port: "proctor serve: listening on http://127.0.0.1:PORT/".
    std::string first;
    pollfd p{out[0], POLLIN, 0};
    // Waits up to 20 seconds for each byte, and reads singly so as to stop right at the newline.
    while (first.find('\n') == std::string::npos && poll(&p, 1, 20000) > 0) {
        char c;
        if (read(out[0], &c, 1) != 1) break;
        first += c;
    }
    close(out[0]);
    const size_t colon = first.rfind(':');
    if (first.find("listening on") == std::string::npos || colon == std::string::npos)
        throw std::runtime_error("proctor-serve did not start: " + first + log());
    // The last colon stands before the port, and stoi stops at the slash: ":41234/" gives 41234.
    port_ = static_cast<unsigned short>(std::stoi(first.substr(colon + 1)));
}

ServedClass::~ServedClass() {
    // The guard matters because kill with pid -1 would signal every process this user may signal.
    if (server_ > 0) {
        kill(server_, SIGTERM);
        int status = 0;
        waitpid(server_, &status, 0);
    }
}

std::string ServedClass::url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::string ServedClass::log() const {
    return proctor::testing::readFile(root_ + "/server.err");
}

}  // namespace serve::testing
