#include "tools/results/class_fixture.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/support/test_files.h"

namespace results::testing {

namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

// The headless run ends at the menu when the key script runs out.
constexpr int kOutOfKeys = 3;

void takeSections(const std::string& directory, const std::string& keys) {
    const ProcessResult run = runProcess(
        programPath("CHOOSER"), {}, directory,
        {"PROCTOR_KEYS=" + std::string(RESULTS_FIXTURE_DIR) + "/" + keys, "PROCTOR_SOUND=off"});
    if (run.status != kOutOfKeys)
        throw std::runtime_error("taking sections in " + directory + " ended with status " +
                                 std::to_string(run.status) + ": " + run.err);
}

std::string newStudent(const std::string& root, const std::string& name) {
    const std::string directory = root + "/" + name;
    copyStudent(SAMPLE_DATA_DIR, directory);
    return directory;
}

ClassDirectories makeClass(bool withDee) {
    ClassDirectories dirs;
    dirs.root = proctor::testing::makeTempDir(false);
    dirs.ada = newStudent(dirs.root, "ada");
    takeSections(dirs.ada, "section1.keys");
    std::string names = readFile(dirs.ada + "/CATNAMES");
    names.replace(0, names.find("\r\n"),
                  "Fractions & D\x82"
                  "cimals <1>");
    writeFile(dirs.ada + "/CATNAMES", names);

    dirs.ben = newStudent(dirs.root, "ben");

    dirs.cy = dirs.root + "/cy";
    copyStudent(dirs.ada, dirs.cy);
    // Three of the ten category records: the file ends in the fourth.
    const std::string results = readFile(dirs.ada + "/SECTRES.1");
    size_t end = 0;
    for (int line = 0; line < 3; ++line) end = results.find("\r\n", end) + 2;
    writeFile(dirs.cy + "/SECTRES.1", results.substr(0, end));

    if (withDee) {
        dirs.dee = newStudent(dirs.root, "dee");
        takeSections(dirs.dee, "two_sections.keys");
    }
    return dirs;
}

}  // namespace

const ClassDirectories& smallClass() {
    static const ClassDirectories dirs = makeClass(false);
    return dirs;
}

const ClassDirectories& classWithDee() {
    static const ClassDirectories dirs = makeClass(true);
    return dirs;
}

void copyStudent(const std::string& from, const std::string& to) {
    fs::create_directories(to);
    for (const auto& entry : fs::directory_iterator(from)) {
        if (entry.path().filename().string().front() == '.') continue;  // the build's stamp
        fs::copy_file(entry.path(), fs::path(to) / entry.path().filename(),
                      fs::copy_options::overwrite_existing);
    }
}

std::string programPath(const std::string& name) {
    const char* dir = std::getenv("PROCTOR_BIN_DIR");
    if (dir == nullptr) throw std::runtime_error("PROCTOR_BIN_DIR is not set");
    return std::string(dir) + "/" + name;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& directory,
                         const std::vector<std::string>& environment) {
    const std::string capture = proctor::testing::makeTempDir(false);
    const std::string outPath = capture + "/out";
    const std::string errPath = capture + "/err";
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        if (chdir(directory.c_str()) != 0) _exit(126);
        if (!freopen(outPath.c_str(), "w", stdout) || !freopen(errPath.c_str(), "w", stderr))
            _exit(126);
        for (const std::string& setting : environment) putenv(const_cast<char*>(setting.c_str()));
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ProcessResult result;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    result.out = readFile(outPath);
    result.err = readFile(errPath);
    return result;
}

}  // namespace results::testing
