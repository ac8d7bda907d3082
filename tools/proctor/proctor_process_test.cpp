// The built proctor command as a user runs it: laying out tests, running
// one headless through the real programs, and the exec into an installed
// layout.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/test_files.h"

namespace {
namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

const fs::path kBinDir = PROCTOR_BIN;
const fs::path kSourceDir = PROCTOR_SOURCE;

struct Ran {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs `program` with `args` in `cwd`, with `env` added to the environment.
Ran run(const fs::path& program, const std::vector<std::string>& args, const fs::path& cwd,
        const std::vector<std::string>& env = {}) {
    const fs::path capture = proctor::testing::makeTempDir(false);
    const pid_t pid = fork();
    if (pid == 0) {
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        unsetenv("PROCTOR_CONSOLE_STATE");
        if (chdir(cwd.c_str()) != 0) _exit(126);
        dup2(open((capture / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
        dup2(open((capture / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
        std::vector<char*> argv = {const_cast<char*>(program.c_str())};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readFile((capture / "out").string()),
            readFile((capture / "err").string())};
}

Ran proctor(const std::vector<std::string>& args, const fs::path& cwd,
            const std::vector<std::string>& env = {}) {
    return run(kBinDir / "proctor", args, cwd, env);
}

// Every file of `dir` and its bytes, hidden files aside.
std::map<std::string, std::string> filesOf(const fs::path& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (!name.starts_with(".")) files[name] = readFile(e.path().string());
    }
    return files;
}

class ProctorProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        work = proctor::testing::makeTempDir(false);
        sample = filesOf(kBinDir / ".." / "sample-data");
    }
    fs::path work;
    std::map<std::string, std::string> sample;
};

TEST_F(ProctorProcessTest, NewLaysOutTheSampleAndRefusesToLayItOverATest) {
    const Ran made = proctor({"new", "t"}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(made.out, "Laid out a test in t (" + std::to_string(sample.size()) +
                            " files). Run it with: proctor t\n");
    EXPECT_EQ(filesOf(work / "t"), sample);

    writeFile((work / "t/SECT.NUM").string(), "2\r\n");
    const Ran again = proctor({"new", "t"}, work);
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "proctor: t already holds a test (PARMS.TXT); --force lays the new one "
                         "over it, results and all\n");
    EXPECT_EQ(readFile((work / "t/SECT.NUM").string()), "2\r\n");

    ASSERT_EQ(proctor({"new", "--force", "t"}, work).status, 0);
    EXPECT_EQ(filesOf(work / "t"), sample);
}

// Laying a test over one writes only files: a pipe where a file of the test
// goes is refused and left as it was, never replaced.
TEST_F(ProctorProcessTest, NewOverATestRefusesWhatIsNotAFile) {
    ASSERT_EQ(proctor({"new", "t"}, work).status, 0);
    const fs::path logo = work / "t/LOGO";
    fs::remove(logo);
    ASSERT_EQ(mkfifo(logo.c_str(), 0600), 0);
    const Ran over = proctor({"new", "--force", "t"}, work);
    EXPECT_EQ(over.status, 1);
    EXPECT_NE(over.err.find("t/LOGO: cannot write: it is not a file"), std::string::npos)
        << over.err;
    struct stat st;
    ASSERT_EQ(lstat(logo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

TEST_F(ProctorProcessTest, NewFromASourceFolderPacksWhatTheBuildPacks) {
    const Ran made = proctor({"new", "t", "--from", (kSourceDir / "sample/src").string()}, work);
    ASSERT_EQ(made.status, 0) << made.err;
    EXPECT_EQ(filesOf(work / "t"), sample);
}

TEST_F(ProctorProcessTest, NewFromBadSourcesWritesNothing) {
    fs::create_directories(work / "src");
    writeFile((work / "src/section1.items").string(), "not an item\n");
    const Ran noParms = proctor({"new", "t", "--from", "src"}, work);
    EXPECT_EQ(noParms.status, 1);
    EXPECT_EQ(noParms.err, "proctor: src has no PARMS.TXT; a test's sources need one\n"
                           "proctor: nothing was written to t\n");

    fs::copy_file(kSourceDir / "sample/src/PARMS.TXT", work / "src/PARMS.TXT");
    const Ran badItems = proctor({"new", "t", "--from", "src"}, work);
    EXPECT_EQ(badItems.status, 1);
    EXPECT_NE(badItems.err.find("src/section1.items:1:"), std::string::npos) << badItems.err;
    EXPECT_FALSE(fs::exists(work / "t"));

    const Ran missing = proctor({"new", "t", "--from", "a.txt", "b.txt"}, work);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "proctor: a.txt: no such file\nproctor: nothing was written to t\n");
}

TEST_F(ProctorProcessTest, ADirectoryWithoutATestIsAUsageError) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{}, "proctor: . holds no test (no PARMS.TXT)\nMake one there with: proctor new .\n"},
        {{"nowhere"}, "proctor: nowhere: no such directory\nMake a test there with: proctor new nowhere\n"},
        {{"--bogus"}, "proctor: unknown option '--bogus'\n(proctor --help shows how to call it)\n"},
    };
    for (const auto& [args, message] : cases) {
        const Ran r = proctor(args, work);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "");
    }
}

TEST_F(ProctorProcessTest, OneSectionHeadlessThroughProctor) {
    ASSERT_EQ(proctor({"new", "t"}, work).status, 0);
    // The variables name files relative to where proctor starts, not the test.
    std::string keys = "<Enter> 1 <Space>\n";
    for (int item = 0; item < 14; ++item) keys += "A <Enter>\n";
    keys += "<Enter>\n";
    writeFile((work / "keys").string(), keys);
    const Ran r = proctor({"t"}, work,
                          {"PROCTOR_KEYS=keys", "PROCTOR_TRANSCRIPT=transcript",
                           "PROCTOR_PROGRAM_LOG=programs", "ASAN_OPTIONS=detect_leaks=0"});
    EXPECT_EQ(r.status, 3) << r.err;  // out of keys at section 2's mode prompt
    EXPECT_EQ(readFile((work / "programs").string()), "SPLASH\nCHOOSER\nEXAMRUN\nEXAMRUN\n");
    EXPECT_NE(readFile((work / "transcript").string()).find("Take test section # 2 in which mode?"),
              std::string::npos);
    EXPECT_EQ(readFile((work / "t/SECT.NUM").string()).substr(0, 3), " 2 ");
    EXPECT_NE(readFile((work / "t/SECTRES.1").string()), sample["SECTRES.1"]);
    EXPECT_EQ(readFile((work / "t/SECTRES.2").string()), sample["SECTRES.2"]);
}

TEST_F(ProctorProcessTest, EveryToolPrintsTheOneVersion) {
    const Ran p = proctor({"--version"}, work);
    const Ran i = run(kBinDir / "itembank", {"--version"}, work);
    ASSERT_EQ(p.status, 0);
    ASSERT_EQ(i.status, 0);
    ASSERT_TRUE(p.out.starts_with("proctor ")) << p.out;
    EXPECT_EQ(i.out, "itembank " + p.out.substr(8));
    EXPECT_NE(p.out.find_first_of("0123456789"), std::string::npos);
}

// An installed tree with stand-ins for the programs: proctor execs them
// from libexec with the arguments given, and their status is proctor's.
TEST_F(ProctorProcessTest, ExecsFromAnInstalledTree) {
    const fs::path prefix = work / "prefix";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "libexec/proctor");
    fs::copy_file(kBinDir / "proctor", prefix / "bin/proctor");
    const auto script = [&](const std::string& name, const std::string& body) {
        const fs::path p = prefix / "libexec/proctor" / name;
        writeFile(p.string(), "#!/bin/sh\n" + body);
        fs::permissions(p, fs::perms::owner_all);
    };
    script("SPLASH", "echo \"$0 $# $(pwd) $PROCTOR_KEYS\"; exit 5\n");
    script("proctor-results", "echo \"$0 $*\"; exit 7\n");
    fs::create_directories(work / "t");
    writeFile((work / "t/PARMS.TXT").string(), "");

    const fs::path libexec = fs::canonical(prefix / "libexec/proctor");
    const Ran test = run(prefix / "bin/proctor", {"t"}, work, {"PROCTOR_KEYS=k"});
    EXPECT_EQ(test.status, 5);
    EXPECT_EQ(test.out, (libexec / "SPLASH").string() + " 0 " +
                            fs::canonical(work / "t").string() + " " +
                            fs::canonical(work).string() + "/k\n");

    const Ran results = run(prefix / "bin/proctor", {"results", "--html", "a b"}, work);
    EXPECT_EQ(results.status, 7);
    EXPECT_EQ(results.out, (libexec / "proctor-results").string() + " --html a b\n");

    fs::remove(prefix / "libexec/proctor/proctor-results");
    const Ran missing = run(prefix / "bin/proctor", {"results"}, work);
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, "proctor: results: the results tool is not installed (no " +
                               (libexec / "proctor-results").string() + ")\n");
}

}  // namespace
