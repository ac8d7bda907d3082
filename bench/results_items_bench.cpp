// SPDX-License-Identifier: MIT
// `proctor results --items` over a class of 1,000 and 10,000 students: the
// whole command, from the students' folders to the report, in process.
// Each student is a copy of the sample test (its files linked, not
// copied) with an attempt history of its own.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/results/command_line.h"

namespace {

namespace fs = std::filesystem;

// Section 1 of the sample: 14 items.
constexpr int kItems = 14;

std::string history(unsigned seed) {
    std::ostringstream text;
    text << "ANSWERS 1\r\nattempt 2026-01-05T09:00:00Z 2026-01-05T09:12:00Z Test completed "
         << kItems << "\r\n";
    for (int i = 1; i <= kItems; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int choice = static_cast<int>((seed >> 16) % 5) + 1;
        const int key = (i % 5) + 1;
        text << i << ' ' << static_cast<char>('A' + choice - 1) << ' '
             << static_cast<char>('A' + key - 1) << (choice == key ? " right " : " wrong ")
             << (seed >> 20) % 90 << " - 5\r\n";
    }
    text << "end\r\n";
    return text.str();
}

// The class folder for `students`, made once per size.
const std::string& classOf(int students) {
    static std::map<int, std::string> made;
    auto found = made.find(students);
    if (found != made.end()) return found->second;
    const fs::path root =
        fs::temp_directory_path() /
        ("proctor-bench-class-" + std::to_string(getpid()) + "-" + std::to_string(students));
    fs::remove_all(root);
    for (int s = 0; s < students; ++s) {
        const fs::path student = root / ("student-" + std::to_string(s));
        fs::create_directories(student);
        for (const auto& entry : fs::directory_iterator(SAMPLE_DATA)) {
            if (entry.path().filename().string().front() == '.') continue;
            fs::create_hard_link(entry.path(), student / entry.path().filename());
        }
        std::ofstream(student / "ANSWERS.1", std::ios::binary) << history(static_cast<unsigned>(s));
    }
    return made.emplace(students, root.string()).first->second;
}

void ResultsItems(benchmark::State& state) {
    const std::string& root = classOf(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::ostringstream out, err;
        const int status = results::runResults({"--items", root}, out, err);
        if (status != 0) state.SkipWithError(err.str().c_str());
        benchmark::DoNotOptimize(out.str().size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["students"] = static_cast<double>(state.range(0));
}
BENCHMARK(ResultsItems)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
