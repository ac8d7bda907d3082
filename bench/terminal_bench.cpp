// SPDX-License-Identifier: MIT
// The terminal backend: bytes sent per change, processor time while a
// program waits, and how late the one-second tick comes.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <thread>

#include "console/console.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_backend.h"

namespace proctor {
namespace {

// Measures the cost of drawing and of waiting. Three benchmarks render a sample menu through a
// bare Renderer and report the byte count of the last pass, while the other two run a whole
// Console on a pseudo-terminal and use its clock and tick handler. A background thread reads that
// terminal's output for as long as the console runs. Screens and terminal are both 25 rows by 80
// columns.
Screen menuScreen() {
    Screen s;
    s.showCursor(false);
    s.setColour(15);
    s.moveCursor(2, 27);
    s.writeText("PRACTICE TEST MAIN MENU");
    s.setColour(7);
    s.moveCursor(4, 2);
    s.writeText(std::string(78, '\xCD'));
    for (int row = 6; row <= 14; ++row) {
        // Rows 6 to 14 carry sections 1 to 9, so row 9 shows "Section 4".
        s.moveCursor(row, 12);
        s.writeText("Section " + std::to_string(row - 5) + ": reading and reasoning");
    }
    s.setColour(15);
    s.moveCursor(6, 8);
    s.writeText("-\x10");
    s.setColour(7);
    s.moveCursor(23, 3);
    s.writeText("Use the arrow keys, then press \x11\xD9 to choose, or Esc to leave.");
    return s;
}

void BM_FullRepaint(benchmark::State& state) {
    Renderer renderer;
    renderer.resize(25, 80);
    const Screen s = menuScreen();
    size_t bytes = 0;
    for (auto _ : state) {
        // Forces a full paint on each pass; without it, later passes would render a screen that
        // has not changed since the last one.
        renderer.invalidate();
        bytes = renderer.render(s).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRepaint);

void BM_OneCellChange(benchmark::State& state) {
    Renderer renderer;
    renderer.resize(25, 80);
    Screen s = menuScreen();
    // The first paint happens before the timed loop, so the loop sees only the change of one cell.
    renderer.render(s);
    size_t bytes = 0;
    bool x = false;
    for (auto _ : state) {
        // Flipping between X and Y makes each pass differ from the one before; writing the same
        // letter twice would leave nothing to update.
        x = !x;
        s.at(10, 40).ch = x ? 'X' : 'Y';
        bytes = renderer.render(s).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_OneCellChange);

void BM_MarkerMove(benchmark::State& state) {
    Renderer renderer;
    renderer.resize(25, 80);
    Screen s = menuScreen();
    renderer.render(s);
    size_t bytes = 0;
    // Must match the row where menuScreen draws the marker, or the first pass would blank the
    // wrong place and leave two markers.
    int row = 6;
    for (auto _ : state) {
        s.setColour(7);
        s.moveCursor(row, 8);
        s.writeText("  ");
        // Steps down one row and wraps from 14 to 6, so the marker stays beside the nine entries.
        row = row == 14 ? 6 : row + 1;
        s.setColour(15);
        s.moveCursor(row, 8);
        s.writeText("-\x10");
        bytes = renderer.render(s).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MarkerMove);

double processorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Adds user and system time for the whole process, the pty reader thread included. Seconds and
    // microseconds are summed apart: 1 s + 2 s and 300000 + 900000 microseconds give 3 + 1.2 =
    // 4.2, with no carry needed.
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

// A pseudo-terminal whose output is read away so that writes never stall.
struct BenchPty {
    BenchPty() {
        winsize size{25, 80, 0, 0};
        openpty(&master, &slave, nullptr, nullptr, &size);
        // Started in the constructor body, once openpty has filled in master and the members the
        // thread reads are initialised.
        drain = std::thread([this] {
            char buffer[4096];
            while (!stop) {
                pollfd p{master, POLLIN, 0};
                // The 50 ms limit lets the loop look at stop even when no output arrives. A
                // timeout goes round again; a read that returns zero or less ends the thread.
                if (poll(&p, 1, 50) > 0 && ::read(master, buffer, sizeof buffer) <= 0) break;
            }
        });
    }
    ~BenchPty() {
        // The thread is told to stop and joined before the descriptors close, so it never polls a
        // closed one.
        stop = true;
        drain.join();
        close(slave);
        close(master);
    }
    int master = -1, slave = -1;
    std::atomic<bool> stop{false};
    std::thread drain;
};

// The slave end serves as both input and output. BenchPty closes it, so callers declare the pty
// before the console, which is then destroyed first.
std::unique_ptr<Console> consoleOn(BenchPty& pty) {
    auto backend = std::make_unique<TerminalBackend>(pty.slave, pty.slave,
                                                     makeSpeaker(SoundChoice::Off, -1, [] {}));
    return std::make_unique<Console>("BENCH", std::move(backend));
}

// A program waiting for a key with the engine's clock ticking: processor
// time as a share of the wall time (goal: under 1 %).
void BM_IdleWaitProcessorShare(benchmark::State& state) {
    BenchPty pty;
    auto console = consoleOn(pty);
    for (auto _ : state) {
        console->screen() = menuScreen();
        const double cpuStart = processorSeconds();
        const double start = console->backend().now();
        int ticks = 0;
        console->installTickHandler([&] { ++ticks; });
        // Runs for ten seconds on the console's own clock, or until a key turns up.
        while (console->backend().now() - start < 10) {
            if (!console->pollKey().empty()) break;
            console->idle();
        }
        // The handler holds a reference to ticks, so it is removed before ticks goes out of scope.
        console->removeTickHandler();
        // Measured again rather than taken as 10, so the share stays right after an early exit:
        // 0.05 s of processor time over 10 s gives 0.5.
        const double wall = console->backend().now() - start;
        state.counters["cpu_percent"] = 100 * (processorSeconds() - cpuStart) / wall;
        state.counters["ticks"] = ticks;
    }
}
BENCHMARK(BM_IdleWaitProcessorShare)->Iterations(1)->Unit(benchmark::kSecond);

// The one-second tick over a minute while a key arrives every 100 ms:
// the largest and the mean lateness against whole seconds from the start.
void BM_TickLateness(benchmark::State& state) {
    BenchPty pty;
    auto console = consoleOn(pty);
    for (auto _ : state) {
        std::atomic<bool> typing{true};
        // The keys also let the main loop progress: it looks at ticks only when waitKey returns.
        std::thread typist([&] {
            while (typing) {
                [[maybe_unused]] ssize_t n = ::write(pty.master, "a", 1);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        const double start = console->backend().now();
        int ticks = 0;
        double worst = 0, total = 0;
        console->installTickHandler([&] {
            ++ticks;
            // Each tick is held against a fixed schedule, so drift adds up: ticks 1.01 s apart
            // make the 60th 0.6 s late. An early tick counts as negative in the mean but cannot
            // lower worst below 0.
            const double late = console->backend().now() - (start + ticks);
            worst = std::max(worst, late);
            total += late;
        });
        while (ticks < 60) console->waitKey();
        console->removeTickHandler();
        // The typist uses typing and pty.master, so it must be joined before either goes away.
        typing = false;
        typist.join();
        state.counters["worst_ms"] = worst * 1000;
        // The loop above ends only at 60 ticks or more, so the divisor is never zero.
        state.counters["mean_ms"] = total / ticks * 1000;
    }
}
BENCHMARK(BM_TickLateness)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace proctor
