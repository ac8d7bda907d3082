// SPDX-License-Identifier: MIT
#pragma once
// UTF-8 sources to code page 437 bytes and back, refusing with file:line
// every character that cannot reach the screen as written.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

enum class TextUse {
    ItemLine,  // a line of a packed item: every code but LF
    DosLine,   // a line of a DOS text file: CR, LF and byte 26 (end of file) excluded
};

// The code page 437 byte of one character, as proctor::utf8CharToCp437
// gives it, looked up rather than searched for.
std::optional<uint8_t> cp437Code(char32_t codePoint);

// Converts one line; on a character it cannot convert, reports it and
// returns false (the rest of the line is still checked).
bool toCp437(std::string_view utf8, TextUse use, const std::string& file, int line,
             Diagnostics& diagnostics, std::string& out);

// The lines of a text: LF or CR LF ends a line; a leading byte-order mark
// is dropped; `finalLineEnd` tells whether the last line had its end.
struct TextLines {
    std::vector<std::string> lines;
    bool finalLineEnd = true;
};
TextLines splitLines(std::string_view text);

// The same lines one at a time, views into `text`, without a table of them
// all: a reader of a large file holds one question at a time.
class LineCursor {
  public:
    explicit LineCursor(std::string_view text);
    // The next line, false after the last.
    bool next(std::string_view& line);
    // The number of the line `next` gave last, from 1.
    int number() const { return number_; }

  private:
    std::string_view text_;
    size_t start_ = 0;
    int number_ = 0;
};

// A UTF-8 text file as the DOS file the programs read: CP437, CR LF (a
// last line without its end stays without). Empty on an error.
bool dosTextFile(std::string_view utf8, const std::string& file, Diagnostics& diagnostics,
                 std::string& out);

// The lines of a file that is either UTF-8 text or already a DOS file:
// CR LF or LF, a byte 26 ends it.
std::vector<std::string> readTextLines(std::string_view bytes);

// The whole file; throws std::runtime_error naming it when it cannot be read.
std::string readWholeFile(const std::string& path);

}  // namespace itembank
