// SPDX-License-Identifier: MIT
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
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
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
#include "hand_off_figures.h"
#include "row.h"
#include "tool_figures.h"
#include "tools/itembank/shared/screen_text.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Gathers timings, memory use, wake-ups and byte counts as rows that carry their own verdict.
// Whole programs are forked onto a pseudo-terminal whose output must be read away, either in one
// run to the end (runOnPty) or while keys are sent and /proc is read (Watched). The screen,
// loading and wrapping figures run inside this process, on a headless console where one is needed.
// The groups share one scratch directory, which main creates first and removes after the last of
// them. A missed limit shows in the table but leaves the exit status at 0.
double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Wall time runs from just before the fork until the child is reaped; processor time is user plus
// system time.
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
    // The child gets the pseudo-terminal as its standard input, output and error, and 25 x 80 as
    // its window size.
    const pid_t pid = forkpty(&master, nullptr, nullptr, &size);
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm", 1);
        setenv("PROCTOR_SOUND", "off", 1);
        execl(program.c_str(), program.c_str(), nullptr);
        // Reached when execl fails. _exit skips the stdio flush, which would otherwise send a copy
        // of the parent's buffered text to the pseudo-terminal.
        _exit(127);
    }
    PtyRun run;
    bool keySent = false;
    char buffer[65536];
    for (;;) {
        pollfd p{master, POLLIN, 0};
        // The 20 ms timeout keeps the loop turning while the program is silent, so that the key
        // goes out close to its time.
        if (poll(&p, 1, 20) > 0) {
            const ssize_t n = read(master, buffer, sizeof buffer);
            // Once the program has gone and its side is closed, read on the master fails or
            // returns 0; either one ends the loop.
            if (n <= 0) break;
            run.bytes += static_cast<size_t>(n);
        }
        if (keyAfter >= 0 && !keySent && secondsSince(start) >= keyAfter) {
            // A failed write leaves keySent false, so the next turn tries again.
            keySent = write(master, "x", 1) == 1;
        }
    }
    int status = 0;
    rusage usage{};
    // wait4 reaps this one child and returns its resource usage with it, so earlier children do
    // not enter the figure.
    wait4(pid, &status, 0, &usage);
    run.wallSeconds = secondsSince(start);
    run.processorSeconds =
        static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    close(master);
    return run;
}

void writeJob(const fs::path& dir, const std::string& job) {
    // The temporary stream is flushed and closed at the end of the statement, so the job is
    // complete before a program is started in the directory.
    std::ofstream(dir / "job") << job << "\n";
}

// A program of the package on a pseudo-terminal, driven by keys, watched
// from outside through /proc.
class Watched {
  public:
    // Returns right after the fork, when the program may not have started yet; callers drain for a
    // while before the first key or reading.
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
    // Draining after the signal lets the program write its closing output without blocking on a
    // full terminal buffer. Then it is reaped, and the master is closed last.
    ~Watched() {
        kill(pid_, SIGTERM);
        drain(0.2);
        waitpid(pid_, nullptr, 0);
        close(master_);
    }
    // Reads its output away for `seconds`.
    void drain(double seconds) {
        // Doubles as the waiting time between steps: it lasts the full time even if nothing
        // arrives, and returns early when the read fails or meets the end because the program has
        // gone.
        const auto start = Clock::now();
        char buffer[65536];
        while (secondsSince(start) < seconds) {
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, 20) > 0 && read(master_, buffer, sizeof buffer) <= 0) return;
        }
    }
    void key(const std::string& bytes) {
        if (write(master_, bytes.data(), bytes.size()) < 0) return;
        // Gives the program time to act on the key and redraw before the next key or measurement.
        drain(0.7);
    }
    // A field of its memory (smaps_rollup: "Pss:", "Pss_Anon:"), in kB.
    long memoryKb(const std::string& field) const {
        // The file is split at blanks and a word must match whole, colon included, so "Pss:" does
        // not match "Pss_Anon:". The result is -1 if the file cannot be read or lacks the field.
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
        // The difference of two counts leaves out the start-up: 4 switches during 4 seconds give
        // 1.00. Output is drained meanwhile, so the program is not held up by a full buffer.
        const long before = switches();
        drain(seconds);
        return static_cast<double>(switches() - before) / seconds;
    }

  private:
    long switches() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
        long total = 0;
        for (std::string word; in >> word;) {
            // The whole-word match keeps the nonvoluntary counter, which has a line of its own,
            // out of the total.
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
    // The programs run in a copy, so that what they write in their directory does not alter the
    // sample data.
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
        // The block ends this program before the next one starts. PSS divides a shared page among
        // the processes that map it, so two programs running together could lower each other's
        // figures.
        Watched examrun(programDir + "/EXAMRUN", test);
        examrun.drain(0.7);
        examrun.key("1");  // Test mode
        examrun.key(" ");  // past the notice: the item screen, clock running
        // Memory is read on the item screen, before the info window is opened.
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
    // The test for more than 0 turns an unreadable EXAMRUN figure, which is -1, into a miss.
    rows.push_back({"private memory (PSS, anonymous) waiting: EXAMRUN / CHOOSER",
                    std::to_string(examrunDirty) + " kB / " + std::to_string(chooserDirty) + " kB",
                    "at most 100 kB / 80 kB",
                    examrunDirty > 0 && examrunDirty <= 100 && chooserDirty <= 80});
    // Shown for information: it has no limit, so its verdict is fixed.
    rows.push_back({"PSS in all (with file pages): EXAMRUN / CHOOSER",
                    std::to_string(examrunPss) + " kB / " + std::to_string(chooserPss) + " kB", "",
                    true});
    // The margin allows one extra wake-up: over 4 seconds, 5 switches give 1.25 and pass, while 6
    // give 1.50 and miss.
    rows.push_back({"wake-ups a second on the item screen (clock shown)", format("%.2f", item),
                    "1 (the clock's second)", item <= 1.3});
    // Over 4 seconds a single stray switch gives 0.25 and passes; two give 0.50 and miss. The menu
    // row below uses the same bound.
    rows.push_back({"wake-ups a second in the info window (clock paused)", format("%.2f", info),
                    "0", info < 0.3});
    rows.push_back({"wake-ups a second on the menu", format("%.2f", menu), "0", menu < 0.3});
    return rows;
}

Row idleProcessor(const fs::path& dir, const std::string& binDir) {
    writeJob(dir, "wait");
    // The key sent after 10 seconds ends the wait. Start-up and exit are part of both times: 0.05
    // s of processor time in a run of 10 s would give 0.50 %.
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
    // The first time is the origin that later ticks are measured from, so 60 ticks need 61
    // entries.
    for (double t; in >> t;) times.push_back(t);
    double lateness = 0;
    for (size_t i = 1; i < times.size(); ++i) {
        // Tick i is due i seconds after the first entry: tick 3 at 3.004 s is 4 ms late. Because
        // the maximum starts at 0, early ticks do not count.
        lateness = std::max(lateness, times[i] - times[0] - static_cast<double>(i));
    }
    // Drift is the error of the last tick alone, so 60.012 s gives 12 ms. A wrong number of
    // entries gives a huge value, and the row counts as missed.
    const double drift = times.size() == kTicks + 1 ? times.back() - times[0] - kTicks : 1e9;
    return {{"one-second tick over 60 s: drift", format("%.2f ms", drift * 1000), "under 50 ms",
             drift < 0.05},
            {"one-second tick over 60 s: largest lateness", format("%.2f ms", lateness * 1000),
             "under 50 ms", lateness < 0.05}};
}

// The bytes the renderer sends to go from `before` to `after`, and for a
// repaint of `before`.
std::pair<size_t, size_t> renderedBytes(const proctor::Screen& before,
                                        const proctor::Screen& after) {
    proctor::Renderer renderer;
    renderer.resize(25, 80);
    // The order of the two render calls matters: the first has no earlier screen to build on and
    // sends a full repaint, the second sends what changed since then. The pair returns the change
    // first and the repaint second.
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
    // The console takes ownership of the backend, so this plain pointer is kept to set the hook
    // and is valid while the console lives.
    proctor::HeadlessBackend* raw = backend.get();
    proctor::Console console("BENCH", std::move(backend),
                             [](std::string_view) { return std::string("/x"); });
    // The hook stores a copy of the screen, because the console goes on drawing on its own one.
    raw->setKeyHook([&](const proctor::ScriptToken&) { seen.push_back(console.screen()); });
    // A program ends or hands over to another by throwing, so these two exceptions are a normal
    // end here and the screens collected so far are returned. Other exceptions pass on to the
    // caller.
    try {
        body(console);
    } catch (const proctor::ProgramEnd&) {
    } catch (const proctor::HandOff&) {
    }
    return seen;
}

Row bytesRow(const std::string& figure, const proctor::Screen& before,
             const proctor::Screen& after) {
    const auto [move, full] = renderedBytes(before, after);
    // A move of 60 B against a repaint of 2000 B is 3.0 % and passes.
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
    // The engine is run from inside the sample directory; the old directory is put back
    // afterwards, before the later figures.
    fs::current_path(sampleDir);
    // Screens are taken when a key is due, so seen[2] is the item before the first Down and
    // seen[3] the item after it. The second Down is there to trigger that last capture.
    const auto seen = screensAtKeys("1 <Space> <Down> <Down>", examrun::run);
    fs::current_path(before);
    if (seen.size() < 4)
        return {"bytes sent for a marker move on an item", "no item screen", "", false};
    return bytesRow("bytes sent for a marker move on an item", seen[2], seen[3]);
}

// The menu's marker move also rewrites the status line with the new entry.
Row menuMarkerMove() {
    // Enter plays the same part here: seen[0] stands before the Down and seen[1] after it. at()
    // throws if a screen is missing.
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
    Row row =
        bytesRow("bytes sent for a menu move (marker and status line)", seen.at(0), seen.at(1));
    // Replaces the 5 % limit and its verdict set by bytesRow, so this row is for information.
    row.limit = "(the status line is rewritten too)";
    row.ok = true;
    return row;
}

// Builds a section filled up to the limits, as the slowest case for loading.
proctor::ItemBank largestSection() {
    proctor::ItemBank bank;
    bank.index = proctor::freshSectionIndex("Largest section", proctor::limits::kItems);
    for (int k = 1; k <= proctor::limits::kItems; ++k) {
        proctor::ItemRecord item;
        item.storedNumber = k;
        // Keeps the key within 1 to 5: item 7 gets 1 + 7 % 5 = 3.
        item.answerKey = 1 + k % 5;
        item.category = k % 45;
        // Stops one short of the limit, because the end mark "$" takes the last line. The choice
        // block, with "$$", and the explanations are filled in the same way.
        for (int j = 1; j < proctor::limits::kStemLines; ++j) {
            item.stem.push_back("  Line " + std::to_string(j) +
                                " of the question, with the words of a stem.");
        }
        item.stem.emplace_back("$");
        for (int j = 1; j < proctor::limits::kChoiceLines; ++j) {
            item.choiceBlock.push_back(std::string(1, static_cast<char>('A' + (j - 1) % 5)) +
                                       ". A choice line of the item, with its text.");
        }
        item.choiceBlock.emplace_back("$$");
        for (int c = 1; c <= proctor::limits::kChoices; ++c) {
            for (int j = 1; j < proctor::limits::kExplanationLines; ++j) {
                item.explanations[c].push_back("The explanation of the choice, line " +
                                               std::to_string(j) + ".");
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
        // Both files are written and committed, and their writers closed, before the first load is
        // timed.
        proctor::TextWriter index((dir / "SECTIDX.1").string());
        proctor::writeSectionIndex(index, bank.index);
        index.commit();
        proctor::TextWriter data((dir / "SECTDAT.1").string());
        data.writeBytes(proctor::packSectionData(bank));
        data.commit();
    }
    proctor::Console console("BENCH", std::make_unique<proctor::HeadlessBackend>(
                                          "BENCH", std::vector<proctor::ScriptToken>{}));
    std::vector<double> times;
    for (int i = 0; i < 200; ++i) {
        // A new state for each load, set up outside the timed part, so that no load finds items
        // left by the one before.
        examrun::RunState state(console, {});
        state.parms.dataPathPrefix = dir.string() + "/";
        const auto start = Clock::now();
        examrun::loadItemBank(state, 1);
        times.push_back(secondsSince(start));
    }
    std::sort(times.begin(), times.end());
    // The middle of 200 sorted times, at index 100, is not moved by a few slow loads such as a
    // first one from a cold cache.
    const double median = times[times.size() / 2] * 1000;
    return {"loading a largest section (45 full items)", format("%.3f ms", median), "under 1 ms",
            median < 1};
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
            // Using the result keeps the call from being optimised away as unused.
            if (!lines.empty()) best = std::min(best, secondsSince(start));
        }
        return best;
    };
    // The shifts give 1 MiB and 8 MiB.
    const double one = secondsFor(size_t{1} << 20);
    const double eight = secondsFor(size_t{8} << 20);
    // The test avoids a division by zero. With 3 ms and 27 ms the ratio is 9.0 and passes;
    // quadratic wrapping would come near 64 and miss.
    const double ratio = one > 0 ? eight / one : 0;
    return {"wrapping one unbroken word: 8 MiB / 1 MiB",
            format("%.1f x", ratio) + format(" (%.0f ms for 8 MiB)", eight * 1000),
            "under 16 x (linear: 8 x)", ratio < 16};
}

}  // namespace

// `proctor_figures [GROUP...]` measures only the groups named: hand-off,
// waiting, ticks, screen, tools.
int main(int argc, char** argv) {
    const std::vector<std::string> groups(argv + 1, argv + argc);
    const auto wanted = [&](const char* group) {
        // With no group named, each group is wanted.
        return groups.empty() || std::find(groups.begin(), groups.end(), group) != groups.end();
    };
    // The process id in the name keeps runs made at the same time apart.
    const fs::path dir =
        fs::temp_directory_path() / ("proctor-figures-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("Measuring (about four minutes)...\n");
    std::vector<Row> rows;
    const auto add = [&](std::vector<Row> more) {
        rows.insert(rows.end(), more.begin(), more.end());
    };
    if (wanted("hand-off")) add(handOffRows(dir, FIGURES_BIN, PROCTOR_BIN, SAMPLE_DATA));
    if (wanted("waiting")) add(waitingRows(dir, PROCTOR_BIN, SAMPLE_DATA));
    if (wanted("ticks")) {
        // Both figures write the same job file in dir, so one must finish before the other starts.
        rows.push_back(idleProcessor(dir, FIGURES_BIN));
        add(tickTimes(dir, FIGURES_BIN));
    }
    if (wanted("screen")) {
        rows.push_back(itemMarkerMove(SAMPLE_DATA));
        rows.push_back(menuMarkerMove());
        rows.push_back(loadLargest(dir));
    }
    if (wanted("tools")) {
        add(toolRows(dir, FIGURES_BIN, PROCTOR_BIN, SAMPLE_DATA, PROCTOR_SOURCE));
        rows.push_back(wrapLongWord());
    }
    // Removed after the last group, since the job files, the sample copy and the section files lie
    // in it.
    fs::remove_all(dir);

    std::printf("\n%-60s %-34s %s\n", "figure", "measured", "aim");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Row& row : rows) {
        std::printf("%-60s %-34s %-34s %s\n", row.figure.c_str(), row.measured.c_str(),
                    row.limit.c_str(), row.ok ? "ok" : "MISSED");
    }
    return 0;
}
