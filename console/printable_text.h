// SPDX-License-Identifier: MIT
#pragma once
// Outside bytes (names and texts from data files, paths, arguments) made
// safe to print on a terminal: nothing in a message can move the cursor,
// clear the screen, retitle the window or write the clipboard.

#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace proctor {

// `bytes` as text a terminal shows as it stands: valid UTF-8 is kept, but
// control characters (0-31, 127 and U+0080-U+009F) and every byte that is
// not part of valid UTF-8 become visible escapes, ESC as "\x1b".
std::string printableText(std::string_view bytes);

// `text` as HTML text or an attribute's value: & < > " ' as their
// character references, everything else as it stands.
std::string htmlEscaped(std::string_view text);

// Passes what is written to it on to `out` a whole line at a time, through
// printableText, so that a character split across writes stays whole.
class PrintableLines : public std::streambuf {
  public:
    explicit PrintableLines(std::ostream& out) : out_(out) {}
    ~PrintableLines() override;
    PrintableLines(const PrintableLines&) = delete;
    PrintableLines& operator=(const PrintableLines&) = delete;

  protected:
    int_type overflow(int_type c) override;
    // A piece at a time, as the characters one by one would go.
    std::streamsize xsputn(const char* text, std::streamsize count) override;

  private:
    std::ostream& out_;
    std::string line_;
};

}  // namespace proctor
