// SPDX-License-Identifier: MIT
#pragma once
// Reading the headless console's transcript back into frames.

#include <string>
#include <vector>

namespace scenarios {

struct Frame {
    long number = 0;
    std::string program;
    std::string event;   // "key=<Enter>", "end", "out-of-keys"
    std::string cursor;  // "3,4,off"
    std::string time;
    std::vector<std::string> rows;     // 25 rows of UTF-8 text
    std::vector<std::string> colours;  // 25 rows of colour codes
    std::string sound;                 // after "sound: "
    std::string header;
};

// Throws std::runtime_error naming the line of a malformed transcript.
std::vector<Frame> parseTranscript(const std::string& text);

// A UTF-8 row's characters from column `column` (1-based), `count` of them.
std::string rowSlice(const std::string& utf8Row, int column, int count);
// The number of characters in a UTF-8 text.
int characterCount(const std::string& utf8);

}  // namespace scenarios
