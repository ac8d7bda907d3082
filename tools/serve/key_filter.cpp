// SPDX-License-Identifier: MIT
#include "tools/serve/key_filter.h"

#include <algorithm>
#include <array>

namespace serve {

namespace {

constexpr std::array<std::string_view, 26> kSequences = {
    "\x1b[A",   "\x1b[B",   "\x1b[C",   "\x1b[D",  "\x1bOA",   "\x1bOB",   "\x1bOC",
    "\x1bOD",   "\x1b[H",   "\x1b[F",   "\x1bOH",  "\x1bOF",   "\x1b[5~",  "\x1b[6~",
    "\x1bOP",   "\x1bOQ",   "\x1bOR",   "\x1bOS",  "\x1b[15~", "\x1b[17~", "\x1b[18~",
    "\x1b[19~", "\x1b[20~", "\x1b[21~", "\x1b[2~", "\x1b[3~"};

struct Key {
    size_t length = 0;     // bytes at the start of the input it takes
    bool allowed = false;  // whether they go on to the pty
};

// The bytes of a sequence not on the list: CSI to its final byte, SS3 and
// its letter. Dropped whole, lest its tail pass as printable characters.
size_t unknownSequenceLength(std::string_view input) {
    if (input[1] == 'O') return std::min<size_t>(3, input.size());
    size_t i = 2;
    while (i < input.size() && (static_cast<unsigned char>(input[i]) < 0x40 ||
                                static_cast<unsigned char>(input[i]) > 0x7e))
        ++i;
    return std::min(i + 1, input.size());
}

Key keyAt(std::string_view input) {
    const unsigned char c = static_cast<unsigned char>(input[0]);
    if (c == 0x1b) {
        for (const std::string_view sequence : kSequences) {
            if (input.substr(0, sequence.size()) == sequence) return {sequence.size(), true};
        }
        if (input.size() > 1 && (input[1] == '[' || input[1] == 'O'))
            return {unknownSequenceLength(input), false};
        return {1, true};  // Esc alone
    }
    return {1, c == '\r' || c == 0x7f || c == '\b' || (c >= 0x20 && c < 0x7f)};
}

}  // namespace

std::string allowedKeys(std::string_view input) {
    std::string out;
    while (!input.empty()) {
        const Key key = keyAt(input);
        if (key.allowed) out += input.substr(0, key.length);
        input.remove_prefix(key.length);
    }
    return out;
}

}  // namespace serve
