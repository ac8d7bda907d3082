// The figures we promise, measured side by side in one run and printed as
// one table, each beside the limit it aims at. Whole-process figures run
// the HOP program on a pseudo-terminal with the real terminal backend.
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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
#include "console/headless.h"
#include "console/terminal/renderer.h"
#include "console/hand_off.h"
#include "engine/load_item_bank.h"
#include "engine/run.h"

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

Row handOff(const fs::path& dir, const std::string& binDir) {
    constexpr int kHops = 200;
    writeJob(dir, "hop " + std::to_string(kHops));
    const PtyRun chain = runOnPty(binDir + "/HOP", dir);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const std::string n = std::to_string(kHops);
        execl((binDir + "/BARE_EXEC").c_str(), "BARE_EXEC", n.c_str(), nullptr);
        _exit(127);
    }
    waitpid(pid, nullptr, 0);
    const double bare = secondsSince(start) / kHops * 1000;
    const double hop = chain.wallSeconds / (kHops + 1) * 1000;
    return {"hand-off, exec to the next program's painted screen", format("%.2f ms", hop),
            "bare exec " + format("%.2f ms", bare) + "; under 10 ms", hop < 10};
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
        examrun::LoadItemBank(state, 1);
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

}  // namespace

int main() {
    const fs::path dir = fs::temp_directory_path() / ("proctor-figures-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::printf("Measuring (about 80 seconds)...\n");
    std::vector<Row> rows;
    rows.push_back(handOff(dir, FIGURES_BIN));
    rows.push_back(idleProcessor(dir, FIGURES_BIN));
    for (Row& row : tickTimes(dir, FIGURES_BIN)) rows.push_back(row);
    rows.push_back(itemMarkerMove(SAMPLE_DATA));
    rows.push_back(menuMarkerMove());
    rows.push_back(loadLargest(dir));
    rows.push_back(packSample(dir, PROCTOR_BIN, PROCTOR_SOURCE));
    fs::remove_all(dir);

    std::printf("\n%-56s %-34s %s\n", "figure", "measured", "aim");
    std::printf("%s\n", std::string(120, '-').c_str());
    for (const Row& row : rows) {
        std::printf("%-56s %-34s %-34s %s\n", row.figure.c_str(), row.measured.c_str(),
                    row.limit.c_str(), row.ok ? "ok" : "MISSED");
    }
    return 0;
}
