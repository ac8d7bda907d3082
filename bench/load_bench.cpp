// SPDX-License-Identifier: MIT
// Loading a section: a largest one (45 items, every list full) from its
// two files, as the engine does under the notice screen, and the same
// bytes decoded from memory.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/section_format.h"
#include "console/console.h"
#include "console/headless.h"
#include "engine/load_item_bank.h"
#include "engine/run_state.h"

namespace {

// Forty words, a count sharing no factor with textLine's step of 7, so a long line passes through
// the whole list before a word comes round again.
const char* const kWords[] = {
    "the",      "of",      "and",     "to",       "a",         "in",     "is",      "that",
    "for",      "it",      "as",      "with",     "was",       "on",     "be",      "by",
    "this",     "which",   "or",      "from",     "answer",    "choice", "passage", "table",
    "number",   "value",   "correct", "because",  "not",       "only",   "each",    "when",
    "equation", "percent", "author",  "sentence", "paragraph", "graph",  "total",   "first",
};

// A line of `width` characters made of the words above, varied by `seed`.
std::string textLine(int width, int seed) {
    std::string line;
    // The seed picks the first word and must not be negative: seed 1 takes entries 1, 8 and 15,
    // giving "of for by ".
    for (int i = seed; static_cast<int>(line.size()) < width; i += 7) {
        line += kWords[i % (sizeof kWords / sizeof *kWords)];
        line += ' ';
    }
    // The loop ends at or past the width, so the cut may fall inside a word, but the length is
    // exact.
    line.resize(static_cast<size_t>(width));
    return line;
}

proctor::ItemBank largestSection() {
    proctor::ItemBank bank;
    // Each word goes in with the trailing space textLine gives it, so the phrases match the text
    // byte for byte.
    for (const char* word : kWords) bank.phrases.push_back(std::string(word) + " ");
    bank.phrases.push_back("\xC4\xC4\xC4\xC4");
    bank.phrases.push_back("\xB3");
    int seed = 0;
    for (int k = 1; k <= proctor::limits::kItems; ++k) {
        proctor::ItemRecord item;
        item.storedNumber = k;
        // Keys stay within 1 to 5, the same range that indexes the explanations below: item 4 gets
        // 5 and item 5 gets 1.
        item.answerKey = 1 + k % 5;
        item.category = k % 12;
        item.infoCode = k % 3 ? 0 : 400 + k;
        for (int j = 0; j < 14; ++j) item.stem.push_back(textLine(65, ++seed));
        item.stem.push_back("$");
        for (int j = 0; j < 14; ++j) {
            item.choiceBlock.push_back(j % 3 ? "   " + textLine(59, ++seed)
                                             : std::string(1, "ABCDE"[j / 3]) + ". " +
                                                   textLine(59, ++seed));
        }
        // Replaces the last line with one that the two phrases added above cover exactly: the
        // single byte, the four-byte run twice, the single byte.
        item.choiceBlock[13] = "   \xB3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB3";
        item.choiceBlock.push_back("$$");
        for (int c = 1; c <= 5; ++c) {
            for (int j = 0; j < 7; ++j) item.explanations[c].push_back(textLine(66, ++seed));
            item.explanations[c].push_back("$");
        }
        bank.items.push_back(std::move(item));
    }
    return bank;
}

struct SectionFiles {
    std::string dir;
    std::string data;
    SectionFiles() {
        char pattern[] = "/tmp/proctor-load-bench-XXXXXX";
        dir = mkdtemp(pattern);
        const proctor::ItemBank bank = largestSection();
        data = proctor::packSectionData(bank);
        // Both streams are temporaries that close at the end of their statement, so the files are
        // complete before anything loads them.
        std::ofstream(dir + "/SECTDAT.1", std::ios::binary) << data;
        std::ofstream(dir + "/SECTIDX.1", std::ios::binary)
            << "Largest\r\n 45\r\n 0\r\n 0\r\n 0\r\n 0 \r\n 0 \r\nNew\r\n";
    }
    ~SectionFiles() { std::filesystem::remove_all(dir); }
};

void BM_LoadLargestSection(benchmark::State& bench) {
    // Building and writing the section stays outside the timed loop; the destructor removes the
    // folder when the benchmark returns.
    SectionFiles files;
    proctor::Console console("EXAMRUN", std::make_unique<proctor::HeadlessBackend>(
                                            "EXAMRUN", std::vector<proctor::ScriptToken>{}));
    examrun::RunState state(console, {});
    state.parms.dataPathPrefix = files.dir + "/";
    for (auto _ : bench) {
        examrun::loadItemBank(state, 1);
        benchmark::DoNotOptimize(state.bank.items.data());
    }
    // The rate counts the packed data only; the few bytes of the index file are left out.
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                            static_cast<int64_t>(files.data.size()));
}
BENCHMARK(BM_LoadLargestSection)->Unit(benchmark::kMicrosecond);

void BM_DecodeLargestSectionFromMemory(benchmark::State& bench) {
    const std::string data = proctor::packSectionData(largestSection());
    for (auto _ : bench) {
        // One pass uses up a source, so each pass makes its own. The phrase table is read first
        // because the items are decoded with it.
        proctor::MemoryByteSource source(data);
        proctor::SectionBudget budget;
        const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
        for (int k = 1; k <= proctor::limits::kItems; ++k) {
            proctor::ItemRecord item = proctor::readItemRecord(source, phrases, budget);
            benchmark::DoNotOptimize(item);
        }
    }
    bench.SetBytesProcessed(static_cast<int64_t>(bench.iterations()) *
                            static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_DecodeLargestSectionFromMemory)->Unit(benchmark::kMicrosecond);

}  // namespace
