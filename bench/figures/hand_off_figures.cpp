// SPDX-License-Identifier: MIT
#include "hand_off_figures.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "synced_write.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? -1 : values[values.size() / 2];
}

// What one run cost: its wall time and the minor page faults of the whole
// chain (a process's count runs on across exec).
struct Cost {
    double seconds = 0;
    double faults = 0;
};

std::vector<char*> argvOf(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

void enterChild(const fs::path& dir, const std::vector<std::string>& environment) {
    if (chdir(dir.c_str()) != 0) _exit(126);
    unsetenv("PROCTOR_KEYS");
    unsetenv("PROCTOR_TRANSCRIPT");
    for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
}

// Started as a shell's vfork would start it: the benchmark's own pages are
// not copied on write into the program's faults (a fork's child touches a
// score of them before its exec).
Cost runHeadless(const std::vector<std::string>& argv, const fs::path& dir,
                 const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry(*e);
        if (entry.rfind("PROCTOR_KEYS=", 0) == 0 || entry.rfind("PROCTOR_TRANSCRIPT=", 0) == 0) {
            continue;
        }
        env.emplace_back(entry);
    }
    for (const std::string& e : environment) {
        const std::string name = e.substr(0, e.find('=') + 1);
        std::erase_if(env, [&](const std::string& old) { return old.rfind(name, 0) == 0; });
        env.push_back(e);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    for (int fd = 0; fd < 3; ++fd) {
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
    const auto start = Clock::now();
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, argvOf(argv).data(),
                                   argvOf(env).data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed != 0) return {secondsSince(start), 0};
    rusage usage{};
    wait4(pid, nullptr, 0, &usage);
    return {secondsSince(start), static_cast<double>(usage.ru_minflt)};
}

constexpr double kQuiet = 0.06;

// A key typed on the terminal, whether it hands off (is timed), and the
// pause that says its screen is done: a lone Esc is taken after 25 ms, the
// quit dialog and the leaving of a section come after a tone.
struct Key {
    std::string bytes;
    bool handsOff;
    double quiet = kQuiet;
};

// One contender: a chain of programs, or a floor that execs itself.
struct Contender {
    std::string name;
    std::vector<std::string> argv;
    std::vector<std::string> environment;
    // Headless: the key script of one cycle and the starts it makes; an
    // empty script is a floor's, whose count of hops ends its argv.
    std::string cycleScript;
    int startsPerCycle = 1;
    // On a terminal: the keys of one cycle.
    std::vector<Key> keys;
    bool onePerProcess = false;  // a cycle is one run from a fresh process
    bool headless = true;
    bool onPty = true;
};

constexpr int kCycles = 60;

// One headless run of `cycles` cycles: its cost and how many starts.
std::pair<Cost, int> headlessRun(const Contender& who, const fs::path& dir, int cycles,
                                 const std::vector<std::string>& prefix = {}) {
    std::vector<std::string> argv = prefix;
    argv.insert(argv.end(), who.argv.begin(), who.argv.end());
    std::vector<std::string> environment = who.environment;
    if (who.cycleScript.empty()) {
        const int hops = who.onePerProcess ? who.startsPerCycle - 1 : cycles;
        argv.push_back(std::to_string(hops));
        environment.push_back("HOP_JOB=hop " + std::to_string(hops));
        if (!who.onePerProcess) return {runHeadless(argv, dir, environment), cycles + 1};
    } else {
        const std::string script = (dir / "bench.keys").string();
        std::ofstream out(script);
        for (int c = 0; c < (who.onePerProcess ? 1 : cycles); ++c) out << who.cycleScript << "\n";
        out.close();
        environment.push_back("PROCTOR_KEYS=" + script);
        if (!who.onePerProcess)
            return {runHeadless(argv, dir, environment), cycles * who.startsPerCycle + 1};
    }
    Cost all;
    for (int c = 0; c < cycles; ++c) {
        const Cost one = runHeadless(argv, dir, environment);
        all.seconds += one.seconds;
        all.faults += one.faults;
    }
    return {all, cycles * who.startsPerCycle};
}

// On a 25 x 80 pseudo-terminal: each key of the cycles is typed once the
// screen has settled (no byte for kQuiet); a key that hands off is timed
// from its write to the last byte of the screen it brings.
struct PtyResult {
    std::vector<double> ms;
    double faults = 0;
    int starts = 0;
};

PtyResult ptyRun(const Contender& who, const fs::path& dir, int cycles,
                 const std::vector<std::string>& prefix = {}) {
    PtyResult result;
    const int processes = who.onePerProcess ? cycles : 1;
    const int perProcess = who.onePerProcess ? 1 : cycles;
    for (int p = 0; p < processes; ++p) {
        std::vector<std::string> argv = prefix;
        argv.insert(argv.end(), who.argv.begin(), who.argv.end());
        std::vector<std::string> environment = who.environment;
        if (who.cycleScript.empty()) {
            argv.push_back(std::to_string(perProcess));
            environment.push_back("HOP_JOB=keyhop " + std::to_string(perProcess));
        }
        winsize size{25, 80, 0, 0};
        int master = -1;
        const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
        if (pid == 0) {
            enterChild(dir, environment);
            execv(argv[0].c_str(), argvOf(argv).data());
            _exit(127);
        }
        char buffer[65536];
        // Reads until the output rests; the time of its last byte.
        const auto settle = [&](Clock::time_point since, double quiet) {
            double last = -1;
            for (;;) {
                pollfd ready{master, POLLIN, 0};
                if (poll(&ready, 1, static_cast<int>(quiet * 1000)) <= 0) return last;
                if (read(master, buffer, sizeof buffer) <= 0) return last;
                last = secondsSince(since);
            }
        };
        settle(Clock::now(), kQuiet);
        bool alive = true;
        for (int c = 0; alive && c < perProcess; ++c) {
            for (const Key& key : who.keys) {
                const auto sent = Clock::now();
                if (write(master, key.bytes.data(), key.bytes.size()) < 0) {
                    alive = false;
                    break;
                }
                const double last = settle(sent, key.quiet);
                if (key.handsOff && last > 0) result.ms.push_back(last * 1000);
            }
            // Every start of the cycle, the way back (which is not timed)
            // included, as headless.
            if (alive) result.starts += who.startsPerCycle;
        }
        // The whole group: under strace the program is strace's child.
        kill(-pid, SIGTERM);
        settle(Clock::now(), kQuiet);
        rusage usage{};
        wait4(pid, nullptr, 0, &usage);
        close(master);
        result.faults += static_cast<double>(usage.ru_minflt);
        result.starts += 1;  // the first program's own start
    }
    return result;
}

// System calls a start: strace over a chain, its lines over its execs.
double syscallsPerStart(const Contender& who, const fs::path& dir, bool onPty) {
    const std::string log = (dir / "strace.log").string();
    const std::vector<std::string> prefix = {"/usr/bin/strace", "-f", "-qq", "-o", log};
    constexpr int kTraced = 10;
    size_t lines = 0, execs = 0;
    const int runs = who.onePerProcess ? kTraced : 1;
    Contender one = who;
    one.onePerProcess = false;
    for (int r = 0; r < runs; ++r) {
        if (onPty) {
            ptyRun(one, dir, who.onePerProcess ? 1 : kTraced, prefix);
        } else {
            headlessRun(one, dir, who.onePerProcess ? 1 : kTraced, prefix);
        }
        std::ifstream in(log);
        for (std::string line; std::getline(in, line);) {
            ++lines;
            if (line.find("execve(") != std::string::npos) ++execs;
        }
    }
    // strace's own exec of the first program is one of the starts.
    return execs ? static_cast<double>(lines) / static_cast<double>(execs) : -1;
}

std::vector<Contender> contenders(const std::string& binDir, const std::string& programDir,
                                  const std::string& emptyScript) {
    const std::vector<std::string> programEnvironment = {"PROCTOR_SOUND=off", "TERM=xterm"};
    const std::string enter = "\r", esc = "\x1b", down = "\x1b[B";
    constexpr double kAfterEsc = 0.12, kAfterQuitTone = 0.45;
    std::vector<Contender> all;
    // The menu to the section's first item and back: leaving an incomplete
    // section saves it, so the chain also makes a section's durable save.
    all.push_back({"CHOOSER <-> EXAMRUN",
                   {programDir + "/CHOOSER"},
                   programEnvironment,
                   "<Enter> 1 <Space> <Esc> y y <Esc>",
                   2,
                   {{enter, true},
                    {"1", false},
                    {" ", false},
                    {esc, false, kAfterQuitTone},
                    {"y", false, kAfterQuitTone},
                    {"y", false},
                    {esc, false, kAfterEsc}},
                   false,
                   true});
    all.push_back({"OUTCOMES <-> ERRATA",
                   {programDir + "/OUTCOMES"},
                   programEnvironment,
                   "<Down> <Enter> <Esc>",
                   2,
                   // ERRATA's tones pace its list 55 ms a number: the screen
                   // timed is its frame, the first paint of the new program.
                   {{down, false}, {enter, true, 0.03}, {esc, false, kAfterEsc}},
                   false,
                   true});
    // Headless only: on a terminal the splash holds its screen 2.2 s
    // whatever is typed.
    all.push_back({"SPLASH -> CHOOSER",
                   {programDir + "/SPLASH"},
                   programEnvironment,
                   "<Esc>",
                   2,
                   {},
                   true,
                   true,
                   false});
    std::vector<std::string> hopEnvironment = programEnvironment;
    hopEnvironment.push_back("PROCTOR_KEYS=" + emptyScript);
    all.push_back({"HOP (the console alone)",
                   {binDir + "/HOP"},
                   hopEnvironment,
                   "",
                   1,
                   {{"x", true}},
                   false,
                   true});
    all.push_back(
        {"bare static exec", {binDir + "/BARE_STATIC"}, {}, "", 1, {{"x", true}}, false, true});
    // The splash row's like: a new process each cycle, which starts once
    // and hands off once.
    all.push_back({"bare static exec, a new process",
                   {binDir + "/BARE_STATIC"},
                   {},
                   "",
                   2,
                   {},
                   true,
                   true,
                   false});
    all.push_back(
        {"bare dynamic exec", {binDir + "/BARE_DYNAMIC"}, {}, "", 1, {{"x", true}}, false, true});
    all.push_back({"ncurses peer",
                   {binDir + "/NCURSES_PEER"},
                   {"TERM=xterm"},
                   "",
                   1,
                   {{"x", true}},
                   false,
                   false});
    return all;
}

}  // namespace

std::vector<Row> handOffRows(const std::string& work, const std::string& binDir,
                             const std::string& programDir, const std::string& sampleDir) {
    const fs::path dir = fs::path(work) / "hand-off";
    fs::create_directories(dir);
    fs::copy(sampleDir, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    const std::string emptyScript = (dir / "empty.keys").string();
    std::ofstream(emptyScript).flush();
    std::vector<Contender> all = contenders(binDir, programDir, emptyScript);
    // The floors' headless hop takes no key: their argv names the mode.
    for (Contender& c : all) {
        if (c.cycleScript.empty() && c.name.rfind("bare", 0) == 0) c.argv.push_back("hop");
    }
    const size_t staticFloor = 4, newProcessFloor = 5;

    // The section's save syncs its files to the disk, a flush that costs
    // more than the exec itself: the same chain with the test in memory
    // (a tmpfs, where a sync is free) shows the hand-offs' own share.
    const size_t savingChain = 0;
    fs::path inMemory;
    if (::access("/dev/shm", W_OK | X_OK) == 0) {
        inMemory = fs::path("/dev/shm") / ("proctor-figures-" + std::to_string(getpid()));
        fs::create_directories(inMemory);
        fs::copy(sampleDir, inMemory,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    std::vector<double> inMemoryMs, inMemoryFaults;

    // Headless: milliseconds and faults a start, interleaved rounds.
    constexpr int kRounds = 7;
    std::vector<std::vector<double>> ms(all.size()), faults(all.size());
    // What the saving chain's syncs alone take on this disk, a start: the
    // files its save wrote, through a change set's steps.
    NamedBytes saved;
    std::vector<double> saveSyncMs;
    for (int round = 0; round < kRounds; ++round) {
        if (!saved.empty()) {
            const double seconds = changeSetSyncSeconds(saved, dir / "sync-floor");
            saveSyncMs.push_back(seconds * 1000 / all[savingChain].startsPerCycle);
        }
        for (size_t i = 0; i < all.size(); ++i) {
            if (!all[i].headless) continue;
            const int cycles = all[i].onePerProcess ? kCycles / 2 : kCycles;
            const auto [cost, starts] = headlessRun(all[i], dir, cycles);
            ms[i].push_back(cost.seconds / starts * 1000);
            faults[i].push_back(cost.faults / starts);
            if (i == savingChain && saved.empty()) {
                for (const char* name : {"SECTIDX.1", "SECTRES.1", "SECT.NUM", "ANSWERS.1"}) {
                    std::ifstream in(dir / name, std::ios::binary);
                    saved.emplace_back(name, std::string(std::istreambuf_iterator<char>(in), {}));
                }
            }
        }
        if (!inMemory.empty()) {
            const auto [cost, starts] = headlessRun(all[savingChain], inMemory, kCycles);
            inMemoryMs.push_back(cost.seconds / starts * 1000);
            inMemoryFaults.push_back(cost.faults / starts);
        }
    }
    if (!inMemory.empty()) fs::remove_all(inMemory);
    // On a terminal the floors take keys.
    for (Contender& c : all) {
        if (c.cycleScript.empty() && c.name.rfind("bare", 0) == 0) c.argv.back() = "key";
        if (c.name == "ncurses peer") c.argv.push_back("key");
        if (c.name.rfind("HOP", 0) == 0) c.environment.pop_back();  // its key script
    }
    constexpr int kPtyRounds = 3, kPtyCycles = 8;
    std::vector<std::vector<double>> keyMs(all.size()), ptyFaults(all.size());
    for (int round = 0; round < kPtyRounds; ++round) {
        for (size_t i = 0; i < all.size(); ++i) {
            if (!all[i].onPty) continue;
            const PtyResult r = ptyRun(all[i], dir, kPtyCycles);
            keyMs[i].insert(keyMs[i].end(), r.ms.begin(), r.ms.end());
            if (r.starts > 0) ptyFaults[i].push_back(r.faults / r.starts);
        }
    }

    std::vector<Row> rows;
    const double floorMs = median(ms[staticFloor]), floorKey = median(keyMs[staticFloor]);
    // A chain started afresh each cycle also pays for a new process and its
    // end: it is measured against a floor started the same way, and its
    // faults may exceed that floor's by what the aim allows over the chain's.
    const double floorFaults = median(faults[staticFloor]);
    for (size_t i = 0; i < all.size(); ++i) {
        const bool program = !all[i].cycleScript.empty();
        const bool floor = i == staticFloor || i == newProcessFloor;
        if (all[i].headless) {
            const size_t reference = all[i].onePerProcess ? newProcessFloor : staticFloor;
            // The saving chain's like also makes its save's syncs.
            const double referenceMs =
                median(ms[reference]) + (i == savingChain ? median(saveSyncMs) : 0);
            const double ratio = median(ms[i]) / referenceMs;
            const double faultLimit = 35 + median(faults[reference]) - floorFaults;
            const std::string limit = format("at most 1.3 x, %.0f faults", faultLimit);
            rows.push_back({"hand-off headless, a start: " + all[i].name,
                            format("%.3f ms", median(ms[i])) + format(" = %.2f x", ratio) +
                                format(", %.0f faults", median(faults[i])),
                            floor     ? "(the reference)"
                            : program ? limit
                                      : "",
                            !program || (ratio <= 1.3 && median(faults[i]) <= faultLimit)});
        }
        if (i == savingChain) {
            rows.push_back(
                {"  its like: a bare static exec and the save's syncs",
                 format("%.3f ms", median(ms[staticFloor]) + median(saveSyncMs)) +
                     format(" (%.2f x the bare exec)", median(ms[i]) / median(ms[staticFloor])),
                 "(its reference)", true});
        }
        if (i == savingChain && !inMemoryMs.empty()) {
            const double ratio = median(inMemoryMs) / floorMs;
            rows.push_back({"  the same, the test in memory (its save's syncs free)",
                            format("%.3f ms", median(inMemoryMs)) + format(" = %.2f x", ratio) +
                                format(", %.0f faults", median(inMemoryFaults)),
                            "at most 1.3 x, 35 faults",
                            ratio <= 1.3 && median(inMemoryFaults) <= 35});
        }
        if (!all[i].onPty) continue;
        const double ratio = median(keyMs[i]) / floorKey;
        rows.push_back({"hand-off on a pty, key to last byte: " + all[i].name,
                        format("%.3f ms", median(keyMs[i])) + format(" = %.2f x", ratio) +
                            format(", %.0f faults", median(ptyFaults[i])),
                        floor     ? "(the reference)"
                        : program ? "at most 1.3 x"
                                  : "",
                        !program || ratio <= 1.3});
    }
    if (access("/usr/bin/strace", X_OK) != 0) {
        rows.push_back({"system calls a start", "strace not installed", "", true});
        return rows;
    }
    for (size_t i = 0; i < all.size(); ++i) {
        const bool program = !all[i].cycleScript.empty();
        if (!program && i != staticFloor) continue;
        const double headless = syscallsPerStart(all[i], dir, false);
        const double pty = all[i].onPty ? syscallsPerStart(all[i], dir, true) : -1;
        rows.push_back({"system calls a start, headless / on a pty: " + all[i].name,
                        format("%.0f", headless) + format(" / %.0f", pty),
                        i == staticFloor ? "(the reference)" : "at most 25 / 45",
                        !program || (headless <= 25 && pty <= 45)});
        if (!all[i].onPty) rows.back().measured = format("%.0f", headless) + " / (not on a pty)";
    }
    return rows;
}
