// SPDX-License-Identifier: MIT
// Every change of several files, attacked at every point: the real program
// runs under strace, once killed at one system call of the change and once
// with one write failing for a full disk, and afterwards (once the next
// program's recovery has run) the files of the change must all be old or
// all be new.
//
// The points are found by a run without harm: every state-changing call
// from the change's first temporary file to the removal of its journal.
// A normal run tries a sample of them (the journal's calls, the first and
// last rename, and a few spread over the rest); PROCTOR_FULL_SWEEP=1 tries
// every one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "console/change_set.h"
#include "tests/support/test_files.h"

namespace {

namespace fs = std::filesystem;
using proctor::testing::readFile;
using proctor::testing::writeFile;

const fs::path kBinDir = PROCTOR_BIN;
const fs::path kSampleDir = SAMPLE_DATA_DIR;
const fs::path kScenarioDir = SCENARIO_DIR;
const fs::path kSourceDir = PROCTOR_SOURCE;
const char* const kStrace = "/usr/bin/strace";

// The calls that change what is on the disk, and the locks.
const char* const kCalls =
    "openat,write,pwrite64,fsync,fdatasync,close,rename,renameat,renameat2,unlink,unlinkat,"
    "fchmod,ftruncate,fcntl,mkdir";

struct Operation {
    std::string name;
    // Lays out the old state under the work directory.
    std::function<void(const fs::path& work)> prepare;
    std::vector<std::string> argv;  // argv[0] a path
    std::string cwd;                // under the work directory
    std::vector<std::string> env;
    std::string setDirectory;        // where the change is made, under work
    std::vector<std::string> files;  // the change's files, in setDirectory
};

using FileSet = std::map<std::string, std::string>;  // name -> bytes, "<none>" when absent

FileSet readSet(const fs::path& dir, const std::vector<std::string>& files) {
    FileSet set;
    for (const std::string& f : files) {
        set[f] = fs::exists(dir / f) ? readFile((dir / f).string()) : "<none>";
    }
    return set;
}

int runUnder(const std::vector<std::string>& prefix, const Operation& op, const fs::path& work) {
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), op.argv.begin(), op.argv.end());
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir((work / op.cwd).c_str()) != 0) _exit(126);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        unsetenv("PROCTOR_SESSION");
        unsetenv("PROCTOR_TRANSCRIPT");
        unsetenv("PROCTOR_PROGRAM_LOG");
        // LeakSanitizer cannot stop a traced process's threads.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        for (const std::string& e : op.env) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (std::string& a : argv) args.push_back(a.data());
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

struct Point {
    std::string call;
    int ordinal = 0;  // the call's how-manieth invocation
    bool critical = false;
};

struct Points {
    std::vector<Point> kills;
    std::vector<int> writes;  // ordinals of the writes into the change's directory
};

Points findPoints(const std::string& trace, const std::string& setDirectory) {
    std::vector<std::string> lines;
    std::istringstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    size_t first = lines.size();
    size_t last = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find(".~") != std::string::npos ||
            lines[i].find(proctor::kJournalName) != std::string::npos) {
            first = std::min(first, i);
            last = i;
        }
    }
    // The journal's calls, and the first and last rename of a file, are
    // always tried; the rest are sampled.
    size_t firstRename = lines.size();
    size_t lastRename = 0;
    for (size_t i = first; i <= last && i < lines.size(); ++i) {
        if (lines[i].starts_with("rename") &&
            lines[i].find(proctor::kJournalName) == std::string::npos) {
            firstRename = std::min(firstRename, i);
            lastRename = i;
        }
    }
    Points points;
    std::map<std::string, int> seen;
    static const std::regex call(R"(^([a-z0-9_]+)\()");
    for (size_t i = 0; i < lines.size(); ++i) {
        std::smatch m;
        if (!std::regex_search(lines[i], m, call)) continue;
        const std::string name = m[1];
        const int ordinal = ++seen[name];
        if (i < first || i > last) continue;
        // (A look for a journal that finds none changes nothing.)
        const bool critical = (lines[i].find(proctor::kJournalName) != std::string::npos &&
                               lines[i].find("ENOENT") == std::string::npos) ||
                              i == firstRename || i == lastRename;
        points.kills.push_back({name, ordinal, critical});
        if (name == "write" && lines[i].find("<" + setDirectory + "/") != std::string::npos) {
            points.writes.push_back(ordinal);
        }
    }
    return points;
}

bool fullSweep() {
    const char* value = std::getenv("PROCTOR_FULL_SWEEP");
    return value != nullptr && std::string(value) == "1";
}

// Every point in a full sweep; else the critical ones and about `others`
// more, evenly spread.
template <class T>
std::vector<T> sample(const std::vector<T>& all, const std::function<bool(const T&)>& critical,
                      size_t others) {
    if (fullSweep()) return all;
    const size_t stride = std::max<size_t>(1, all.size() / others);
    std::vector<T> chosen;
    for (size_t i = 0; i < all.size(); ++i) {
        if (critical(all[i]) || i % stride == 0 || i + 1 == all.size()) chosen.push_back(all[i]);
    }
    return chosen;
}

fs::path freshWork(const Operation& op) {
    const fs::path work = proctor::testing::makeTempDir(false);
    op.prepare(work);
    return work;
}

// What the next program does first; then the set is read.
FileSet afterRecovery(const Operation& op, const fs::path& work) {
    proctor::recoverChanges((work / op.setDirectory).string());
    return readSet(work / op.setDirectory, op.files);
}

std::string describe(const FileSet& set, const FileSet& old, const FileSet& now) {
    std::string text;
    for (const auto& [name, bytes] : set) {
        text += "  " + name + ": " +
                (bytes == old.at(name)   ? "old"
                 : bytes == now.at(name) ? "new"
                                         : "neither") +
                "\n";
    }
    return text;
}

void sweep(const Operation& op) {
    if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed";
    // The change as it is made without harm: the old and the new set, and
    // the trace of the calls that made it.
    const fs::path dry = freshWork(op);
    const fs::path setDir = dry / op.setDirectory;
    const FileSet old = readSet(setDir, op.files);
    const fs::path log = dry / "trace";
    runUnder({kStrace, "-qq", "-y", "-o", log.string(), "-e", std::string("trace=") + kCalls}, op,
             dry);
    const FileSet now = afterRecovery(op, dry);
    for (const std::string& f : op.files) {
        ASSERT_NE(old.at(f), now.at(f)) << f << ": the fixture must change every file of the set";
    }
    const Points points = findPoints(readFile(log.string()), fs::canonical(setDir).string());
    ASSERT_GT(points.kills.size(), 5u);
    ASSERT_FALSE(points.writes.empty());
    const auto kills = sample<Point>(
        points.kills, [](const Point& q) { return q.critical; }, 8);
    const auto writes = sample<int>(
        points.writes, [](const int&) { return false; }, 4);
    std::printf("%s: %zu of %zu kill points, %zu of %zu write points\n", op.name.c_str(),
                kills.size(), points.kills.size(), writes.size(), points.writes.size());

    for (const Point& p : kills) {
        const fs::path work = freshWork(op);
        const std::string inject =
            "inject=" + p.call + ":signal=KILL:when=" + std::to_string(p.ordinal);
        runUnder({kStrace, "-qq", "-o", "/dev/null", "-e", "trace=" + p.call, "-e", inject}, op,
                 work);
        const FileSet set = afterRecovery(op, work);
        EXPECT_TRUE(set == old || set == now)
            << op.name << " killed at " << p.call << " #" << p.ordinal << ":\n"
            << describe(set, old, now);
        EXPECT_FALSE(fs::exists(work / op.setDirectory / proctor::kJournalName));
    }
    for (int ordinal : writes) {
        const fs::path work = freshWork(op);
        const std::string inject = "inject=write:error=ENOSPC:when=" + std::to_string(ordinal);
        runUnder({kStrace, "-qq", "-o", "/dev/null", "-e", "trace=write", "-e", inject}, op, work);
        const FileSet set = afterRecovery(op, work);
        EXPECT_TRUE(set == old || set == now)
            << op.name << " with write #" << ordinal << " failing (disk full):\n"
            << describe(set, old, now);
    }
}

void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The keys of a section taken in Test mode and saved; a key more to try
// again if an error box stands at the save.
std::string sectionKeys() {
    std::string keys = "<Enter>\n1 <Space>\n";
    for (const char* answer :
         {"D", "C", "B", "C", "C", "D", "C", "A", "A", "E", "A", "B", "D", "E"})
        keys += std::string(answer) + " <Enter>\n";
    return keys + "<Enter>\n<Space>\n";
}

std::string bin(const char* name) {
    return (kBinDir / name).string();
}

// An old test whose every file differs from the sample's.
void oldTestIn(const fs::path& dir) {
    copyTree(kSampleDir, dir);
    for (const auto& entry : fs::directory_iterator(dir)) {
        writeFile(entry.path().string(), "old " + entry.path().filename().string() + "\r\n");
    }
}

std::vector<std::string> sampleFiles() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(kSampleDir)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with(".")) names.push_back(name);  // the build's stamp is not the test's
    }
    return names;
}

TEST(ChangeSweep, SectionSave) {
    sweep({"the section save",
           [](const fs::path& work) {
               copyTree(kSampleDir, work);
               writeFile((work / "keys").string(), sectionKeys());
           },
           {bin("CHOOSER")},
           ".",
           {"PROCTOR_KEYS=keys"},
           ".",
           {"SECTIDX.1", "SECTRES.1", "SECT.NUM"}});
}

TEST(ChangeSweep, EraseOfAllResults) {
    sweep({"the erase",
           [](const fs::path& work) {
               copyTree(kSampleDir, work);
               copyTree(kScenarioDir / "erase_results/data", work);
               writeFile((work / "keys").string(), "<Down> <Down> <Enter>\ny\n<Esc>\n");
           },
           {bin("CHOOSER")},
           ".",
           {"PROCTOR_KEYS=keys"},
           ".",
           {"SECTRES.1", "SECTRES.2", "SECTRES.3", "SECT.NUM"}});
}

TEST(ChangeSweep, Bankrset) {
    sweep({"BANKRSET",
           [](const fs::path& work) {
               copyTree(kScenarioDir / "bankrset_drive_a/data", work);
               writeFile((work / "keys").string(), "<Space>\n");
           },
           {bin("BANKRSET")},
           ".",
           {"PROCTOR_KEYS=keys", "PROCTOR_DRIVE_A=driveA"},
           "driveA",
           {"BANKIDX.1", "BANKIDX.2", "BANKIDX.3", "BANKIDX.4"}});
}

// A small section of two items: packing the sample's sections costs
// seconds a run.
const char* const kTwoItems =
    "section 1\ntitle: Two Items\n\n"
    "item 1\nkey: A\ncategory: 1\ninfo: 0\nstem:\n|One?\nchoices:\n|A. yes\n|B. no\n"
    "explain A:\n|\n|Yes.\nexplain B:\n|\n|No.\n\n"
    "item 2\nkey: B\ncategory: 2\ninfo: 0\nstem:\n|Two?\nchoices:\n|A. no\n|B. yes\n"
    "explain A:\n|\n|No.\nexplain B:\n|\n|Yes.\n";

TEST(ChangeSweep, PackIntoATest) {
    sweep({"itembank pack",
           [](const fs::path& work) {
               oldTestIn(work / "t");
               writeFile((work / "two.items").string(), kTwoItems);
           },
           {bin("itembank"), "pack", "two.items", "--parms",
            (kSourceDir / "sample/src/PARMS.TXT").string(), "-o", "t"},
           ".",
           {},
           "t",
           {"SECTDAT.1", "SECTIDX.1"}});
}

TEST(ChangeSweep, NewForceOverATest) {
    // A killed run leaves its scratch folder: in the work directory, it
    // goes with it.
    sweep({"proctor new --force",
           [](const fs::path& work) { oldTestIn(work / "t"); },
           {bin("proctor"), "new", "--force", "t"},
           ".",
           {"TMPDIR=."},
           "t",
           sampleFiles()});
}

}  // namespace
