// SPDX-License-Identifier: MIT
// The item screen: drawing a largest item with its choice scan, and one
// marker move, the work between a key press and the updated screen.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "console/console.h"
#include "console/headless.h"
#include "engine/key_loop.h"
#include "engine/present_item.h"
#include "engine/run_state.h"

namespace {

// The most a screen holds: 11 stem lines and 5 choice lines fill rows 4-20.
proctor::ItemRecord largestItem() {
    proctor::ItemRecord item;
    item.answerKey = 3;
    for (int i = 0; i < 11; ++i) item.stem.push_back(std::string(65, static_cast<char>('a' + i)));
    item.stem.push_back("$");
    for (char letter = 'A'; letter <= 'E'; ++letter) {
        item.choiceBlock.push_back(std::string(1, letter) + ". " + std::string(59, 'x'));
    }
    item.choiceBlock.push_back("$$");
    return item;
}

struct Bench {
    proctor::Console console{"EXAMRUN", std::make_unique<proctor::HeadlessBackend>(
                                            "EXAMRUN", std::vector<proctor::ScriptToken>{})};
    examrun::RunState state{console, {}};
    Bench() {
        state.item.state = examrun::ItemState::Answering;
        state.bank.index.itemCount = 1;
        state.bank.items.emplace_back(largestItem());
    }
};

void BM_PresentLargestItem(benchmark::State& bench) {
    Bench b;
    for (auto _ : bench) {
        b.state.item.number = 0;
        examrun::presentItem(b.state);
        benchmark::DoNotOptimize(b.state.item.choiceCount);
    }
    if (b.state.item.choiceCount != 5) bench.SkipWithError("the five choices were not found");
}
BENCHMARK(BM_PresentLargestItem);

void BM_MoveMarker(benchmark::State& bench) {
    Bench b;
    examrun::presentItem(b.state);
    b.state.item.selectedChoice = 1;
    examrun::drawMarker(b.state);
    for (auto _ : bench) {
        examrun::moveMarker(b.state, examrun::MarkerMove::Down);
        benchmark::DoNotOptimize(b.state.item.selectedChoice);
    }
}
BENCHMARK(BM_MoveMarker);

}  // namespace
