// SPDX-License-Identifier: MIT
#include "console/terminal/terminfo_keys.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/support/pty.h"

namespace proctor {
namespace {

// Compares the key sequences of installed terminfo entries with what KeyDecoder makes of the same
// bytes. The fixture switches TERM, which belongs to the whole process, and sets it again after
// each test. Keys are compared as text, such as F5 or decimal byte values, so a mismatch is
// readable.
std::string show(const RawKey& key) {
    if (key.functionKey) return "F" + std::to_string(key.functionKey);
    std::string out;
    for (unsigned char c : key.key.chars()) out += std::to_string(c) + " ";
    return out;
}

class WithTerm : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* term = std::getenv("TERM");
        saved = term ? term : "";
    }
    // A TERM that was unset comes back as an empty string, which terminfoKeySequences treats the
    // same way.
    void TearDown() override { setenv("TERM", saved.c_str(), 1); }
    std::vector<KeySequence> entryOf(const char* term) {
        setenv("TERM", term, 1);
        return terminfoKeySequences(pty.slave());
    }
    std::string saved;
    testing::Pty pty;
};

// The common terminals' own descriptions agree with the built-in table.
TEST_F(WithTerm, BuiltinTableAgreesWithCommonTerminals) {
    for (const char* term :
         {"xterm", "xterm-256color", "linux", "rxvt", "screen", "tmux", "vt220"}) {
        const std::vector<KeySequence> entry = entryOf(term);
        if (entry.empty()) continue;  // no description installed
        for (const KeySequence& s : entry) {
            KeyDecoder builtinOnly;
            builtinOnly.feed(s.bytes, 0);
            auto key = builtinOnly.next(1);
            ASSERT_TRUE(key);
            // Dropping the first byte keeps the escape out of the message; terminfoKeySequences
            // returns sequences that start with it and have at least one byte more.
            EXPECT_EQ(show(*key), show(s.key)) << term << " " << s.bytes.substr(1);
        }
    }
}

TEST_F(WithTerm, FillsTheGapsOfAnOlderTerminal) {
    const std::vector<KeySequence> entry = entryOf("vt100");
    if (entry.empty()) GTEST_SKIP() << "no vt100 description";
    KeyDecoder decoder(entry);
    // Both sequences arrive in one feed, so the decoder has to split them itself.
    decoder.feed("\x1bOt\x1bOx", 0);  // its F5 and F10 on the keypad
    auto f5 = decoder.next(0);
    auto f10 = decoder.next(0);
    ASSERT_TRUE(f5 && f10);
    EXPECT_EQ(show(*f5), "F5");
    EXPECT_EQ(show(*f10), "F10");
}

TEST_F(WithTerm, UnknownTerminalGivesNothing) {
    EXPECT_TRUE(entryOf("no-such-terminal-anywhere").empty());
}

}  // namespace
}  // namespace proctor
