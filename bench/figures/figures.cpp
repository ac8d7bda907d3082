// The figures we promise, measured side by side in one run and printed as
// one table, each beside the limit it aims at. Whole-process figures run
// the HOP program on a pseudo-terminal with the real terminal backend.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "common/menu_screen.h"
#include "common/section_format.h"
#include "console/console.h"
#include "console/hand_off.h"
#include "console/headless.h"
#include "console/terminal/renderer.h"
#include "engine/load_item_bank.h"
#include "engine/run.h"
#include "tools/itembank/shared/screen_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Row {
    std::string figure;
    std::string measured;
    std::string limit;
    bool ok;
};

std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

struct PtyRun {
    double wallSeconds = 0;
    double processorSeconds = 0;
    size_t bytes = 0;
};

// Runs `program` in `dir` on a 25 x 80 pseudo-terminal, reading away its
// output; sends one key after `keyAfter` seconds when that is not negative.
PtyRun runOnPty(const std::string& program, const fs::path& dir, double keyAfter = -1) {
    winsize size{25, 80, 0, 0};
    int master = -1;
    const auto start = Clock::now();
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm", 1);
        setenv("PROCTOR_SOUND", "off", 1);
        execl(program.c_str(), program.c_str(), nullptr);
        _exit(127);
    }
    PtyRun run;
    bool keySent = false;
    char buffer[65536];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            run.bytes += static_cast<size_t>(n);
        }
        if (keyAfter >= 0 && !keySent && secondsSince(start) >= keyAfter) {
            keySent = write(master, "x", 1) == 1;
        }
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = secondsSince(start);
    run.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    close(master);
    return run;
}

void writeJob(const fs::path& dir, const std::string& job) { std::ofstream(dir / "job") << job << "\n"; }

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Runs `argv` in `dir` with `environment` added, headless (no terminal),
// and returns its wall time in seconds.
double runHeadless(const std::vector<std::string>& argv, const fs::path& dir,
                   const std::vector<std::string>& environment) {
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const std::string& e : environment) putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        execv(args[0], args.data());
        _exit(127);
    }
    waitpid(pid, nullptr, 0);
    return secondsSince(start);
}

struct Contender {
    std::string name;
    std::vector<std::string> argv;  // the count is appended
    std::vector<std::string> environment;
};

// The three side by side: a hand-off of the package's console (HOP) and the
// floors, a bare exec of a static and of a dynamic C program.
std::vector<Contender> contenders(const std::string& binDir, const fs::path& dir, bool keys) {
    const std::string emptyScript = (dir / "empty.keys").string();
    std::ofstream(emptyScript).flush();
    std::vector<std::string> hopEnvironment = {"PROCTOR_SOUND=off", "TERM=xterm"};
    if (!keys) hopEnvironment.push_back("PROCTOR_KEYS=" + emptyScript);
    const char* mode = keys ? "key" : "hop";
    return {{"hand-off", {binDir + "/HOP"}, hopEnvironment},
            {"bare static", {binDir + "/BARE_STATIC", mode}, {}},
            {"bare dynamic", {binDir + "/BARE_DYNAMIC", mode}, {}}};
}

// Milliseconds per start of each contender, headless; the rounds
// interleave so that a busy moment of the machine hits all alike.
std::vector<double> headlessStarts(const std::vector<Contender>& all, const fs::path& dir) {
    constexpr int kStarts = 300, kRounds = 7;
    std::vector<std::vector<double>> times(all.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < all.size(); ++i) {
            std::vector<std::string> argv = all[i].argv;
            std::vector<std::string> environment = all[i].environment;
            argv.push_back(std::to_string(kStarts));
            environment.push_back("HOP_JOB=hop " + std::to_string(kStarts));
            times[i].push_back(runHeadless(argv, dir, environment) / (kStarts + 1) * 1000);
        }
    }
    std::vector<double> result;
    for (const auto& t : times) result.push_back(median(t));
    return result;
}

// Milliseconds from a key typed on a pseudo-terminal to the next program's
// screen painted (its cursor shown), per key.
double keyToScreen(const Contender& who, const fs::path& dir, int keys) {
    winsize size{25, 80, 0, 0};
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        for (const std::string& e : who.environment) putenv(const_cast<char*>(e.c_str()));
        const std::string job = "HOP_JOB=keyhop " + std::to_string(keys);
        putenv(const_cast<char*>(job.c_str()));
        std::vector<std::string> argv = who.argv;
        argv.push_back(std::to_string(keys));
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    const std::string shown = "\x1b[?25h";
    std::string tail;
    char buffer[65536];
    int painted = 0;
    Clock::time_point firstKey;
    auto readUntilPainted = [&] {
        for (;;) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0) return false;
            tail.append(buffer, static_cast<size_t>(n));
            const size_t at = tail.rfind(shown);
            if (at != std::string::npos) {
                tail.clear();
                return true;
            }
            if (tail.size() > shown.size()) tail.erase(0, tail.size() - shown.size());
        }
    };
    bool ok = readUntilPainted();
    for (int k = 0; ok && k < keys; ++k) {
        if (k == 0) firstKey = Clock::now();
        ok = write(master, "x", 1) == 1 && readUntilPainted();
        if (ok) ++painted;
    }
    const double total = secondsSince(firstKey);
    if (write(master, "x", 1) != 1) kill(pid, SIGTERM);
    // Read away the rest so that the last program can end.
    for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 200) > 0 && read(master, buffer, sizeof buffer) > 0;) {
    }
    waitpid(pid, nullptr, 0);
    close(master);
    return painted == keys ? total / keys * 1000 : -1;
}

std::vector<double> ptyStarts(const std::vector<Contender>& all, const fs::path& dir) {
    constexpr int kKeys = 200, kRounds = 5;
    std::vector<std::vector<double>> times(all.size());
    for (int round = 0; round < kRounds; ++round) {
        for (size_t i = 0; i < all.size(); ++i) times[i].push_back(keyToScreen(all[i], dir, kKeys));
    }
    std::vector<double> result;
    for (const auto& t : times) result.push_back(median(t));
    return result;
}

std::vector<Row> handOffRows(const fs::path& dir, const std::string& binDir) {
    std::vector<Row> rows;
    auto sideBySide = [&](const std::string& where, const std::vector<double>& ms) {
        const double ratio = ms[0] / ms[1];
        rows.push_back({"hand-off " + where + ": bare static / dynamic exec",
                        format("%.3f ms", ms[0]) + " (" + format("%.3f", ms[1]) + " / " +
                            format("%.3f", ms[2]) + ")",
                        "", true});
        rows.push_back({"hand-off " + where + " / bare static exec", format("%.2f x", ratio),
                        "at most 1.5 x", ratio <= 1.5});
    };
    sideBySide("headless", headlessStarts(contenders(binDir, dir, false), dir));
    sideBySide("on a pty, key to next screen", ptyStarts(contenders(binDir, dir, true), dir));
    return rows;
}

// System calls per start: strace over a chain of starts.
double syscallsPerStart(const Contender& who, const fs::path& dir, bool onPty) {
    constexpr int kStarts = 20;
    const std::string log = (dir / "strace.log").string();
    std::vector<std::string> argv = {"/usr/bin/strace", "-f", "-qq", "-o", log};
    for (const std::string& a : who.argv) argv.push_back(a);
    if (onPty) {
        // The pty run counts the key protocol's reads and writes as well.
        Contender traced = who;
        traced.argv = argv;
        if (keyToScreen(traced, dir, kStarts) < 0) return -1;
    } else {
        argv.push_back(std::to_string(kStarts));
        std::vector<std::string> environment = who.environment;
        environment.push_back("HOP_JOB=hop " + std::to_string(kStarts));
        runHeadless(argv, dir, environment);
    }
    std::ifstream in(log);
    size_t lines = 0, execs = 0;
    for (std::string line; std::getline(in, line);) {
        ++lines;
        if (line.find("execve(") != std::string::npos) ++execs;
    }
    return execs ? static_cast<double>(lines) / static_cast<double>(execs) : -1;
}

std::vector<Row> syscallRows(const fs::path& dir, const std::string& binDir) {
    if (access("/usr/bin/strace", X_OK) != 0)
        return {{"system calls per start", "strace not installed", "", true}};
    const auto headless = contenders(binDir, dir, false);
    const auto pty = contenders(binDir, dir, true);
    return {{"system calls per start, headless: hand-off (bare static)",
             format("%.0f", syscallsPerStart(headless[0], dir, false)) + " (" +
                 format("%.0f", syscallsPerStart(headless[1], dir, false)) + ")",
             "", true},
            {"system calls per start, on a pty: hand-off (bare static)",
             format("%.0f", syscallsPerStart(pty[0], dir, true)) + " (" +
                 format("%.0f", syscallsPerStart(pty[1], dir, true)) + ")",
             "", true}};
}

// A program of the package on a pseudo-terminal, driven by keys, watched
// from outside through /proc.
class Watched {
  public:
    Watched(const std::string& program, const fs::path& dir) {
        winsize size{25, 80, 0, 0};
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            setenv("TERM", "xterm", 1);
            setenv("PROCTOR_SOUND", "off", 1);
            execl(program.c_str(), program.c_str(), nullptr);
            _exit(127);
        }
    }
    ~Watched() {
        kill(pid_, SIGTERM);
        drain(0.2);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    // Reads its output away for `seconds`.
    void drain(double seconds) {
        const auto start = Clock::now();
        char buffer[65536];
        while (secondsSince(start) < seconds) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) return;
        }
    }
    void key(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) < 0) return;
        drain(0.7);
    }
    // A field of its memory (smaps_rollup: "Pss:", "Pss_Anon:"), in kB.
    long memoryKb(const std::string& field) const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/smaps_rollup");
        for (std::string word; in >> word;) {
            if (word == field) {
                long kb = -1;
                in >> kb;
                return kb;
            }
        }
        return -1;
    }
    // Times it woke per second over `seconds`: its voluntary context
    // switches (a preemption on a busy machine is no wake-up of its own).
    double wakeUpsPerSecond(double seconds) {
        const long before = switches();
        drain(seconds);
        return static_cast<double>(switches() - before) / seconds;
    }

  private:
    long switches() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        long total = 0;
        for (std::string word; in >> word;) {
            if (word == "voluntary_ctxt_switches:") {
                long n = 0;
                in >> n;
                total += n;
            }
        }
        return total;
    }
    pid_t pid_ = -1;
    int master_ = -1;
};

std::vector<Row> waitingRows(const fs::path& dir, const std::string& programDir,
                             const std::string& sampleDir) {
    const fs::path test = dir / "sample";
    fs::copy(sampleDir, test, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    constexpr double kSeconds = 4;
    std::vector<Row> rows;
    // Its own written pages (heap, stack, copied data: anonymous) are what a
    // waiting program costs; its file pages (code, mostly mapped ahead by
    // the kernel) belong to the page cache, and a freshly built binary's
    // would even count as dirty there.
    long examrunDirty = -1, chooserDirty = -1, examrunPss = -1, chooserPss = -1;
    double item = -1, info = -1, menu = -1;
    {
        Watched examrun(programDir + "/EXAMRUN", test);
        examrun.drain(0.7);
        examrun.key("1");  // Test mode
        examrun.key(" ");  // past the notice: the item screen, clock running
        examrunDirty = examrun.memoryKb("Pss_Anon:");
        examrunPss = examrun.memoryKb("Pss:");
        item = examrun.wakeUpsPerSecond(kSeconds);
        examrun.key("I");  // the info window: the clock stands still
        info = examrun.wakeUpsPerSecond(kSeconds);
    }
    {
        Watched chooser(programDir + "/CHOOSER", test);
        chooser.drain(1);
        chooserDirty = chooser.memoryKb("Pss_Anon:");
        chooserPss = chooser.memoryKb("Pss:");
        menu = chooser.wakeUpsPerSecond(kSeconds);
    }
    rows.push_back({"private memory (PSS, anonymous) waiting: EXAMRUN / CHOOSER",
                    std::to_string(examrunDirty) + " kB / " + std::to_string(chooserDirty) + " kB",
                    "at most 250 kB",
                    examrunDirty > 0 && examrunDirty <= 250 && chooserDirty <= 250});
    rows.push_back({"PSS in all (with file pages): EXAMRUN / CHOOSER",
                    std::to_string(examrunPss) + " kB / " + std::to_string(chooserPss) + " kB", "",
                    true});
    rows.push_back({"wake-ups a second on the item screen (clock shown)", format("%.2f", item),
                    "1 (the clock's second)", item <= 1.3});
    rows.push_back({"wake-ups a second in the info window (clock paused)", format("%.2f", info), "0",
                    info < 0.3});
    rows.push_back({"wake-ups a second on the menu", format("%.2f", menu), "0", menu < 0.3});
    return rows;
}

Row idleProcessor(const fs::path& dir, const std::string& binDir) {
    writeJob(dir, "wait");
    const PtyRun run = runOnPty(binDir + "/HOP", dir, 10);
    const double share = 100 * run.processorSeconds / run.wallSeconds;
    return {"processor time waiting 10 s for a key, clock ticking", format("%.2f %%", share),
            "under 1 % (a busy poll: 100 %)", share < 1};
}

std::vector<Row> tickTimes(const fs::path& dir, const std::string& binDir) {
    constexpr int kTicks = 60;
    writeJob(dir, "ticks " + std::to_string(kTicks));
    runOnPty(binDir + "/HOP", dir);
    std::vector<double> times;
    std::ifstream in(dir / "ticks.txt");
    for (double t; in >> t;) times.push_back(t);
    double lateness = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        lateness = std::max(lateness, times[i] - times[0] - static_cast<double>(i));
    }
    const double drift = times.size() == kTicks + 1 ? times.back() - times[0] - kTicks : 1e9;
    return {{"one-second tick over 60 s: drift", format("%.2f ms", drift * 1000), "under 50 ms",
             drift < 0.05},
            {"one-second tick over 60 s: largest lateness", format("%.2f ms", lateness * 1000),
             "under 50 ms", lateness < 0.05}};
}

// The bytes the renderer sends to go from `before` to `after`, and for a
// repaint of `before`.
std::pair<size_t, size_t> renderedBytes(const proctor::Screen& before, const proctor::Screen& after) {
    proctor::Renderer renderer;
    renderer.resize(25, 80);
    const size_t full = renderer.render(before).size();
    return {renderer.render(after).size(), full};
}

// Screens as they stood at each key of `script`, with `body` running on a
// headless console until the script is used up.
std::vector<proctor::Screen> screensAtKeys(const std::string& script,
                                           const std::function<void(proctor::Console&)>& body) {
    std::vector<proctor::Screen> seen;
    auto backend = std::make_unique<proctor::HeadlessBackend>(
        "BENCH", proctor::parseKeyScript(script, "bench"));
    proctor::HeadlessBackend* raw = backend.get();
    proctor::Console console("BENCH", std::move(backend), [](std::string_view) { return std::string("/x"); });
    raw->setKeyHook([&](const proctor::ScriptToken&) { seen.push_back(console.screen()); });
    try {
        body(console);
    } catch (const proctor::ProgramEnd&) {
    } catch (const proctor::HandOff&) {
    }
    return seen;
}

Row bytesRow(const std::string& figure, const proctor::Screen& before, const proctor::Screen& after) {
    const auto [move, full] = renderedBytes(before, after);
    const double share = 100.0 * static_cast<double>(move) / static_cast<double>(full);
    return {figure,
            std::to_string(move) + " B, " + format("%.1f %%", share) + " of a " +
                std::to_string(full) + " B repaint",
            "under 5 % of a repaint", share < 5};
}

// The engine's marker on an item of the sample test: the key a student
// presses most.
Row itemMarkerMove(const std::string& sampleDir) {
    const fs::path before = fs::current_path();
    fs::current_path(sampleDir);
    const auto seen = screensAtKeys("1 <Space> <Down> <Down>", examrun::run);
    fs::current_path(before);
    if (seen.size() < 4) return {"bytes sent for a marker move on an item", "no item screen", "", false};
    return bytesRow("bytes sent for a marker move on an item", seen[2], seen[3]);
}

// The menu's marker move also rewrites the status line with the new entry.
Row menuMarkerMove() {
    const auto seen = screensAtKeys("<Down> <Enter>", [](proctor::Console& console) {
        proctor::MenuScreen menu;
        menu.title = "Quillmoor Practice Test";
        for (const char* entry : {"Take the next section of the test", "View the reports",
                                  "Erase all results and start again"}) {
            menu.addEntry(entry);
        }
        proctor::setUpMenuKeys(console);
        proctor::runMenuScreen(console, menu);
    });
    Row row = bytesRow("bytes sent for a menu move (marker and status line)", seen.at(0), seen.at(1));
    row.limit = "(the status line is rewritten too)";
    row.ok = true;
    return row;
}

proctor::ItemBank largestSection() {
    proctor::ItemBank bank;
    bank.index = proctor::freshSectionIndex("Largest section", proctor::limits::kItems);
    for (int k = 1; k <= proctor::limits::kItems; ++k) {
        proctor::ItemRecord item;
        item.storedNumber = k;
        item.answerKey = 1 + k % 5;
        item.category = k % 45;
        for (int j = 1; j < proctor::limits::kStemLines; ++j) {
            item.stem.push_back("  Line " + std::to_string(j) + " of the question, with the words of a stem.");
        }
        item.stem.emplace_back("$");
        for (int j = 1; j < proctor::limits::kChoiceLines; ++j) {
            item.choiceBlock.push_back(std::string(1, static_cast<char>('A' + (j - 1) % 5)) +
                                       ". A choice line of the item, with its text.");
        }
        item.choiceBlock.emplace_back("$$");
        for (int c = 1; c <= proctor::limits::kChoices; ++c) {
            for (int j = 1; j < proctor::limits::kExplanationLines; ++j) {
                item.explanations[c].push_back("The explanation of the choice, line " + std::to_string(j) + ".");
            }
            item.explanations[c].emplace_back("$");
        }
        bank.items.push_back(item);
    }
    return bank;
}

Row loadLargest(const fs::path& dir) {
    const proctor::ItemBank bank = largestSection();
    {
        proctor::TextWriter index((dir / "SECTIDX.1").string());
        proctor::writeSectionIndex(index, bank.index);
        index.commit();
        proctor::TextWriter data((dir / "SECTDAT.1").string());
        data.writeBytes(proctor::packSectionData(bank));
        data.commit();
    }
    proctor::Console console("BENCH", std::make_unique<proctor::HeadlessBackend>("BENCH", std::vector<proctor::ScriptToken>{}));
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        examrun::RunState state(console, {});
        state.parms.dataPathPrefix = dir.string() + "/";
        const auto start = Clock::now();
        examrun::loadItemBank(state, 1);
        times.push_back(secondsSince(start));
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2] * 1000;
    return {"loading a largest section (45 full items)", format("%.3f ms", median), "under 1 ms",
            median < 1};
}

Row packSample(const fs::path& dir, const std::string& toolDir, const std::string& sourceDir) {
    std::string command = "'" + toolDir + "/itembank' pack";
    for (const auto& entry : fs::directory_iterator(sourceDir + "/sample/src")) {
        if (entry.path().extension() == ".items") command += " '" + entry.path().string() + "'";
    }
    command += " -o '" + (dir / "packed").string() + "' >/dev/null";
    fs::create_directories(dir / "packed");
    const auto start = Clock::now();
    constexpr int kRuns = 5;
    for (int i = 0; i < kRuns; ++i) {
        if (std::system(command.c_str()) != 0) return {"packing the sample", "failed", "", false};
    }
    const double each = secondsSince(start) / kRuns * 1000;
    return {"packing the sample with itembank", format("%.1f ms", each), "under 1 s", each < 1000};
}

// An import wraps each text for the screen: one unbroken word eight times
// as long must take about eight times as long, not sixty-four.
Row wrapLongWord() {
    // The fastest of five runs: the allocator's first touches of fresh
    // pages are not the wrapping's.
    const auto secondsFor = [](size_t bytes) {
        const std::string word(bytes, 'a');
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            const auto start = Clock::now();
            const std::vector<std::string> lines = itembank::wrapLine(word, 70);
            if (!lines.empty()) best = std::min(best, secondsSince(start));
        }
        return best;
    };
    const double one = secondsFor(size_t{1} << 20);
    const double eight = secondsFor(size_t{8} << 20);
    const double ratio = one > 0 ? eight / one : 0;
    return {"wrapping one unbroken word: 8 MiB / 1 MiB",
            format("%.1f x", ratio) + format(" (%.0f ms for 8 MiB)", eight * 1000),
            "under 16 x (linear: 8 x)", ratio < 16};
}

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("proctor-figures-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("Measuring (about two minutes)...\n");
    std::vector<Row> rows;
    for (Row& row : handOffRows(dir, FIGURES_BIN)) rows.push_back(row);
    for (Row& row : syscallRows(dir, FIGURES_BIN)) rows.push_back(row);
    for (Row& row : waitingRows(dir, PROCTOR_BIN, SAMPLE_DATA)) rows.push_back(row);
    rows.push_back(idleProcessor(dir, FIGURES_BIN));
    for (Row& row : tickTimes(dir, FIGURES_BIN)) rows.push_back(row);
    rows.push_back(itemMarkerMove(SAMPLE_DATA));
    rows.push_back(menuMarkerMove());
    rows.push_back(loadLargest(dir));
    rows.push_back(packSample(dir, PROCTOR_BIN, PROCTOR_SOURCE));
    rows.push_back(wrapLongWord());
    fs::remove_all(dir);

    std::printf("\n%-60s %-34s %s\n", "figure", "measured", "aim");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Row& row : rows) {
        std::printf("%-60s %-34s %-34s %s\n", row.figure.c_str(), row.measured.c_str(),
                    row.limit.c_str(), row.ok ? "ok" : "MISSED");
    }
    return 0;
}
