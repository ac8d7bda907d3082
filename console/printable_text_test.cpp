// SPDX-License-Identifier: MIT
#include "console/printable_text.h"

#include <gtest/gtest.h>

#include <sstream>

namespace proctor {
namespace {

// Compares printableText with expected output, then drives PrintableLines through an ostream. In
// the table's expected strings a doubled backslash is a visible escape, a single one a real byte
// that was kept. The second test writes one character in two pieces and leaves the last line
// unended, so that both the buffering and the destructor are covered.
TEST(PrintableText, ControlsAndBrokenUtf8BecomeEscapesTheRestStays) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string shown;
    } cases[] = {
        {"plain text", "error 53 (file not found): A:SECT.NUM",
         "error 53 (file not found): A:SECT.NUM"},
        {"a colour and a clear", "\x1b[5;31m\x1b[2J", "\\x1b[5;31m\\x1b[2J"},
        {"a retitle ended by BEL", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"a clipboard write", "\x1b]52;c;aGk=\x1b\\", "\\x1b]52;c;aGk=\\x1b\\"},
        {"line ends and tabs", "a\r\nb\tc", "a\\x0d\\x0ab\\x09c"},
        {"DEL", "\x7f", "\\x7f"},
        {"valid UTF-8 of two to four bytes", "caf\xc3\xa9 \xe2\x95\x94 \xf0\x9f\x99\x82",
         "caf\xc3\xa9 \xe2\x95\x94 \xf0\x9f\x99\x82"},
        {"a C1 control in UTF-8 (CSI)", "\xc2\x9b\x32J", "\\xc2\\x9b2J"},
        {"a code page 437 byte", "caf\x82", "caf\\x82"},
        {"a bare 8-bit CSI", "\x9b\x32J", "\\x9b2J"},
        {"an overlong ESC", "\xc0\x9b", "\\xc0\\x9b"},
        {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"a sequence cut short at the end", "x\xe2\x95", "x\\xe2\\x95"},
        {"a sequence cut short by ESC", "\xe2\x1b[m", "\\xe2\\x1b[m"},
        {"a NUL", std::string("a\0b", 3), "a\\x00b"},
    };
    for (const Case& c : cases) EXPECT_EQ(printableText(c.bytes), c.shown) << c.name;
}

TEST(PrintableLines, PassesWholeLinesOnAndKeepsACharacterSplitAcrossWrites) {
    std::ostringstream sink;
    {
        // In its own block: destroying lines is what sends the last, unended line to the sink
        // before the check.
        PrintableLines lines(sink);
        std::ostream out(&lines);
        out << "caf\xc3";
        // The flush must not push out the lone C3, which would be shown as \xc3 instead of joining
        // the A9 below.
        out.flush();
        out << "\xa9 \x1b[2J\n"
            << "last, without its end \x07";
    }
    EXPECT_EQ(sink.str(), "caf\xc3\xa9 \\x1b[2J\nlast, without its end \\x07");
}

}  // namespace
}  // namespace proctor
