// SPDX-License-Identifier: MIT
// Runs a fuzz target over kept inputs, once each: the regressions of every
// fault the fuzzers found run in the ordinary test build.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// A folder that is missing or holds nothing replays nothing and would pass
// for ever: both fail.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    for (int i = 1; i < argc; ++i) {
        if (!std::filesystem::is_directory(argv[i])) {
            std::fprintf(stderr, "%s: no such folder of inputs\n", argv[i]);
            return 1;
        }
        int inputs = 0;
        for (const auto& entry : std::filesystem::directory_iterator(argv[i])) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
            // As libFuzzer does, an empty input still comes at an address.
            bytes.reserve(1);
            LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
            ++inputs;
        }
        std::printf("%s: %d inputs replayed\n", argv[i], inputs);
        if (inputs == 0) {
            std::fprintf(stderr, "%s: no inputs to replay\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
