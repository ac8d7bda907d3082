// SPDX-License-Identifier: MIT
#include "tests/scenarios/transcript.h"

#include <sstream>
#include <stdexcept>

namespace scenarios {

namespace {

// Cuts a transcript into frames of 52 lines and slices UTF-8 rows by character instead of by byte.
// parseTranscript splits each header, using field for its name=value parts, then copies the rows,
// the colours and the sound line. rowSlice and characterCount both rely on isContinuation, which
// picks out the 10xxxxxx bytes that belong to a character already begun.
bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The leading space keeps a name from matching the tail of a longer one. A value ends at the next
// space or, for the last one, at the header's end.
std::string field(const std::string& header, const std::string& name) {
    const size_t at = header.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const size_t start = at + name.size() + 2;
    return header.substr(start, header.find(' ', start) - start);
}

}  // namespace

std::vector<Frame> parseTranscript(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::vector<Frame> frames;
    size_t i = 0;
    while (i < lines.size()) {
        const std::string& header = lines[i];
        // A frame at i takes lines i to i + 51: header, 25 rows, 25 colour rows, sound. Checking
        // this first keeps the copies below inside the vector.
        if (header.rfind("== ", 0) != 0 || i + 51 >= lines.size()) {
            throw std::runtime_error("transcript line " + std::to_string(i + 1) + ": not a frame");
        }
        Frame f;
        f.header = header;
        std::istringstream h(header.substr(3));
        h >> f.number >> f.program >> f.event;
        f.cursor = field(header, "cursor");
        f.time = field(header, "time");
        f.rows.assign(lines.begin() + static_cast<long>(i) + 1,
                      lines.begin() + static_cast<long>(i) + 26);
        f.colours.assign(lines.begin() + static_cast<long>(i) + 26,
                         lines.begin() + static_cast<long>(i) + 51);
        const std::string& sound = lines.at(i + 51);
        if (sound.rfind("sound: ", 0) != 0) {
            throw std::runtime_error("transcript line " + std::to_string(i + 52) +
                                     ": no sound line");
        }
        f.sound = sound.substr(7);
        frames.push_back(std::move(f));
        i += 52;
    }
    return frames;
}

std::string rowSlice(const std::string& row, int column, int count) {
    size_t pos = 0;
    int index = 1;
    auto advance = [&] {
        ++pos;
        while (pos < row.size() && isContinuation(static_cast<unsigned char>(row[pos]))) ++pos;
        ++index;
    };
    while (pos < row.size() && index < column) advance();
    // For "aéb", column 2 and count 1, start is 1 and pos ends at 3, so both bytes of é are
    // returned. A column past the end gives an empty string.
    const size_t start = pos;
    for (int n = 0; n < count && pos < row.size(); ++n) advance();
    return row.substr(start, pos - start);
}

int characterCount(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += isContinuation(c) ? 0 : 1;
    return n;
}

}  // namespace scenarios
