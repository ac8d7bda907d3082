// SPDX-License-Identifier: MIT
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace proctor {
namespace {

// A key as the cases spell it: "F3", "ext 72", "chr 13".
std::string show(const RawKey& key) {
    // A nonzero functionKey decides alone, so a RawKey of {{}, 9} shows as "F9" whatever its code
    // is.
    if (key.functionKey) return "F" + std::to_string(key.functionKey);
    return (key.key.isExtended() ? "ext " : "chr ") + std::to_string(key.key.code());
}

// Feeds each chunk 5 ms after the previous one (a split read), takes the
// keys that are whole, then lets 100 ms pass and takes the rest.
std::vector<std::string> decode(const std::vector<std::string>& chunks) {
    // Each case gets its own decoder, so bytes left over from one cannot reach the next.
    KeyDecoder decoder;
    std::vector<std::string> keys;
    // Time is only a number handed to the decoder: nothing sleeps, so the result does not depend
    // on how fast the test runs.
    double now = 0;
    for (const std::string& chunk : chunks) {
        // Keys are asked for 1 ms after the feed, well inside kEscDelay, so an incomplete sequence
        // stays buffered. For "split arrow" the feeds are at 0, 5 and 10 ms, and only the question
        // at 11 ms finds a whole key.
        decoder.feed(chunk, now);
        while (auto key = decoder.next(now + 0.001)) keys.push_back(show(*key));
        // The step must stay below kEscDelay (25 ms), or split sequences would be cut. After the
        // last chunk the final loop asks 105 ms after the feed, when a lone Esc or an unfinished
        // sequence is decided as it stands.
        now += 0.005;
    }
    while (auto key = decoder.next(now + 0.1)) keys.push_back(show(*key));
    return keys;
}

struct KeyCase {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<std::string> keys;
};

// Keys are listed in the order of delivery. The last row's literal is in two parts because "\x80a"
// would be read as one hex escape.
const KeyCase kKeyCases[] = {
    {"plain letters", {"aZ5"}, {"chr 97", "chr 90", "chr 53"}},
    {"enter", {"\r"}, {"chr 13"}},
    {"backspace as DEL", {"\x7f"}, {"chr 8"}},
    {"backspace as BS", {"\b"}, {"chr 8"}},
    {"tab and space", {"\t "}, {"chr 9", "chr 32"}},
    {"ctrl-@ is extended 3", {std::string(1, '\0')}, {"ext 3"}},
    {"arrows CSI", {"\x1b[A\x1b[B\x1b[C\x1b[D"}, {"ext 72", "ext 80", "ext 77", "ext 75"}},
    {"arrows SS3", {"\x1bOA\x1bOB\x1bOC\x1bOD"}, {"ext 72", "ext 80", "ext 77", "ext 75"}},
    {"home end xterm", {"\x1b[H\x1b[F\x1bOH\x1bOF"}, {"ext 71", "ext 79", "ext 71", "ext 79"}},
    {"home end vt220 rxvt",
     {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~"},
     {"ext 71", "ext 79", "ext 71", "ext 79"}},
    {"editing keys", {"\x1b[2~\x1b[3~\x1b[5~\x1b[6~"}, {"ext 82", "ext 83", "ext 73", "ext 81"}},
    {"F1-F4 SS3", {"\x1bOP\x1bOQ\x1bOR\x1bOS"}, {"F1", "F2", "F3", "F4"}},
    {"F1-F4 vt220", {"\x1b[11~\x1b[12~\x1b[13~\x1b[14~"}, {"F1", "F2", "F3", "F4"}},
    {"F1-F5 linux console",
     {"\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E"},
     {"F1", "F2", "F3", "F4", "F5"}},
    {"F5-F10",
     {"\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"},
     {"F5", "F6", "F7", "F8", "F9", "F10"}},
    {"split arrow", {"\x1b", "[", "B"}, {"ext 80"}},
    {"split function key", {"\x1b[1", "5~"}, {"F5"}},
    {"lone esc", {"\x1b"}, {"chr 27"}},
    {"esc twice", {"\x1b\x1b"}, {"chr 27", "chr 27"}},
    {"esc then arrow", {"\x1b\x1b[A"}, {"chr 27", "ext 72"}},
    {"unknown CSI is one key", {"\x1b[1;5A"}, {"ext 0"}},
    {"unknown long CSI is one key", {"\x1b[200~x"}, {"ext 0", "chr 120"}},
    {"esc and a key read together are both keys", {"\x1by"}, {"chr 27", "chr 121"}},
    {"unfinished sequence is one key", {"\x1b[1"}, {"ext 0"}},
    {"broken sequence then enter", {"\x1b[1\r"}, {"ext 0", "chr 13"}},
    {"utf-8 e acute is cp437 130", {"\xC3\xA9"}, {"chr 130"}},
    {"split utf-8", {"\xE2\x96", "\x91"}, {"chr 176"}},
    {"utf-8 outside the code page", {"\xE2\x82\xAC"}, {"ext 0"}},
    {"stray continuation byte",
     {"\x80"
      "a"},
     {"ext 0", "chr 97"}},
};

TEST(KeyDecoder, TableOfSequences) {
    for (const KeyCase& c : kKeyCases) {
        // The name tells which row failed; the rows after it still run.
        EXPECT_EQ(decode(c.chunks), c.keys) << c.name;
    }
}

TEST(KeyDecoder, LoneEscWaitsForTheDelay) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 1.0);
    EXPECT_FALSE(decoder.next(1.0 + KeyDecoder::kEscDelay / 2));
    EXPECT_FALSE(decoder.keyReady());
    ASSERT_TRUE(decoder.decisionTime());
    EXPECT_DOUBLE_EQ(*decoder.decisionTime(), 1.0 + KeyDecoder::kEscDelay);
    // The wait ends at decisionTime() itself, not after it. In doubles 1.025 - 1.0 falls just
    // under 0.025, so an elapsed time compared with the delay would miss this moment.
    auto key = decoder.next(1.0 + KeyDecoder::kEscDelay);
    ASSERT_TRUE(key);
    EXPECT_EQ(show(*key), "chr 27");
    EXPECT_TRUE(decoder.empty());
}

TEST(KeyDecoder, LaterBytesRestartTheDelay) {
    KeyDecoder decoder;
    decoder.feed("\x1b[", 0.0);
    decoder.feed("1", 0.02);
    EXPECT_FALSE(decoder.next(0.03));  // 10 ms after the last byte
    decoder.feed("~", 0.04);
    // A complete sequence needs no delay, so the key comes at the very time of the feed.
    auto key = decoder.next(0.04);
    ASSERT_TRUE(key);
    EXPECT_EQ(show(*key), "ext 71");
}

TEST(KeyDecoder, ExtraSequencesFillGapsOnly) {
    // A terminal description might name F1 differently; the built-in form
    // of a sequence keeps its meaning, a new one is added.
    KeyDecoder decoder({{"\x1b[A", {{}, 9}}, {"\x1b[25~", {{}, 1}}, {"\x7f", {{}, 2}}});
    // The extra F9 and F2 clash with built-in meanings and are ignored; only "\x1b[25~" is new, so
    // it gives F1.
    decoder.feed("\x1b[A\x1b[25~\x7f", 0);
    std::vector<std::string> keys;
    while (auto key = decoder.next(0)) keys.push_back(show(*key));
    EXPECT_EQ(keys, (std::vector<std::string>{"ext 72", "F1", "chr 8"}));
}

TEST(KeyDecoder, PendingBytesStayUntilTaken) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b", 0);
    // One call takes one key, "a"; the rest stays buffered in order, the undecided Esc included.
    ASSERT_TRUE(decoder.next(0));
    EXPECT_EQ(decoder.pending(), "b\x1b");
}

}  // namespace
}  // namespace proctor
