// SPDX-License-Identifier: MIT
#include "tools/results/printable_output.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "console/printable_text.h"

namespace results {
namespace {

// `text` written in pieces of `piece` bytes (0: a character at a time).
template <typename Filter>
std::string through(const std::string& text, size_t piece) {
    std::ostringstream out;
    {
        // The inner scope ends the filter before `out` is read: a last line without its line end
        // is passed on only by the destructor.
        Filter filter(out);
        std::ostream in(&filter);
        // Piece 0 still moves one byte a step, but by `put` rather than `write`, so both ways into
        // the stream buffer are tried.
        for (size_t at = 0; at < text.size(); at += piece == 0 ? 1 : piece) {
            if (piece == 0) {
                in.put(text[at]);
            } else {
                in.write(text.data() + at,
                         static_cast<std::streamsize>(std::min(piece, text.size() - at)));
            }
        }
        in.flush();
    }
    return out.str();
}

TEST(PrintableOutput, PassesOnWhatThePackagesFilterPassesOn) {
    // Longer than two fillings of the 16384-byte buffer: the escape, at offset 40000, comes in the
    // third, after the line's start was carried over twice.
    const std::string longLine = std::string(40000, 'x') + "\x1b[2J" + std::string(9000, 'y');
    // The 16383 letters and their line end fill the buffer exactly, so the next byte overflows
    // with no part line held.
    const std::vector<std::string> texts = {
        "Ada (class/ada)\n  Section  Title\n\n",
        "plain\nan escape \x1b]0;title\x07 here\nplain again\n",
        "caf\xC3\xA9 and \xE2\x82\xAC stay, \xC2\x9B and a lone \xC3 do not\n",
        "a tab\tand a CR\r\n",
        "no line end at the last",
        longLine + "\n" + longLine,
        std::string(20000, 'z') + "\nnext\n",
        std::string(16383, 'a') + "\n" + std::string(5, 'b') + "\xC3\xA9\n",
        "",
    };
    for (const std::string& text : texts) {
        // The longest text has 98009 bytes, so 100000 gives one write.
        for (size_t piece : {0u, 1u, 7u, 4096u, 100000u}) {
            SCOPED_TRACE(text.substr(0, 40) + " in pieces of " + std::to_string(piece));
            EXPECT_EQ(through<PrintableOutput>(text, piece),
                      through<proctor::PrintableLines>(text, piece));
        }
    }
}

}  // namespace
}  // namespace results
