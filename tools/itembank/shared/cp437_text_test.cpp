// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/cp437_text.h"

#include <gtest/gtest.h>

#include "console/cp437.h"
#include "tools/itembank/shared/diagnostics_test_fixture.h"

namespace itembank {
namespace {

// The last two cases give bytes 0x1A and 0x0D, which only TextUse::ItemLine lets through; the next
// table but one expects the same characters to be refused in a DOS line.
TEST(Cp437Text, ConvertsEveryCharacterTheCodePageHas) {
    struct Case {
        const char* utf8;
        std::string cp437;
    } cases[] = {
        {"plain ASCII ~", "plain ASCII ~"},
        {"café", "caf\x82"},
        {"╔═╗║╚╝", "\xC9\xCD\xBB\xBA\xC8\xBC"},
        {"½ ÷ ² ° π", "\xAB \xF6 \xFD \xF8 \xE3"},
        {"☺►◄", "\x01\x10\x11"},
        {"→ in an item", "\x1A in an item"},
        {"♪", "\x0D"},
    };
    for (const Case& c : cases) {
        Diagnostics diagnostics;
        // Fresh for each case, since toCp437 appends to what is there.
        std::string out;
        EXPECT_TRUE(toCp437(c.utf8, TextUse::ItemLine, "s.items", 1, diagnostics, out)) << c.utf8;
        EXPECT_EQ(out, c.cp437) << c.utf8;
        EXPECT_TRUE(diagnostics.list().empty()) << c.utf8;
    }
}

// The looked-up code is the console's own for every character of the
// basic plane and past it, so the tool never packs a byte the screen
// would show otherwise.
TEST(Cp437Text, TheLookedUpCodeIsTheConsolesOwn) {
    for (char32_t cp = 0; cp <= 0x10000; ++cp) {
        // ASSERT rather than EXPECT: one wrong table entry could otherwise bring a flood of
        // failures over 65,537 code points.
        ASSERT_EQ(cp437Code(cp), proctor::utf8CharToCp437(cp)) << static_cast<unsigned>(cp);
    }
}

// The same character can pass or fail by use, so each case names its own. The quoted case expects
// two messages, which shows that checking goes on after the first refusal.
TEST(Cp437Text, RefusesWhatCannotReachTheScreenNamingIt) {
    struct Case {
        const char* utf8;
        TextUse use;
        const char* message;
    } cases[] = {
        {"5 €", TextUse::ItemLine, "s:7: character \"€\" (U+20AC) is not in code page 437\n"},
        {"a\tb", TextUse::ItemLine, "s:7: tab character: use spaces\n"},
        {"\x01", TextUse::DosLine, "s:7: control character U+0001\n"},
        {"◙", TextUse::ItemLine,
         "s:7: character \"◙\" (U+25D9) would be byte 10, which ends a line\n"},
        {"→", TextUse::DosLine,
         "s:7: character \"→\" (U+2192) would be byte 26, which ends a DOS text file\n"},
        {"♪", TextUse::DosLine,
         "s:7: character \"♪\" (U+266A) would be byte 13, half of a line end\n"},
        {"x\xC3(", TextUse::ItemLine, "s:7: invalid UTF-8 (byte 0xC3)\n"},
        {"“quoted”", TextUse::ItemLine,
         "s:7: character \"“\" (U+201C) is not in code page 437\n"
         "s:7: character \"”\" (U+201D) is not in code page 437\n"},
    };
    for (const Case& c : cases) {
        Diagnostics diagnostics;
        std::string out;
        EXPECT_FALSE(toCp437(c.utf8, c.use, "s", 7, diagnostics, out)) << c.utf8;
        // The whole text is compared, so a missing, extra or reordered message fails as well. The
        // "s:7:" in each is the file and line passed in above.
        EXPECT_EQ(messages(diagnostics), c.message);
    }
}

TEST(Cp437Text, DosFilesGetCrLfAndKeepAMissingLastLineEnd) {
    // A source that already has CR LF must not end up with two CRs. The literal with the
    // byte-order mark is split because the B of "BOM" is a hex digit and would be read as part of
    // the escape before it.
    struct Case {
        std::string utf8;
        std::string dos;
    } cases[] = {
        {"one\ntwo\n", "one\r\ntwo\r\n"},
        {"one\r\ntwo", "one\r\ntwo"},
        {"\xEF\xBB\xBF"
         "BOM dropped\n",
         "BOM dropped\r\n"},
        {"\n\n", "\r\n\r\n"},
        {"", ""},
        {"  ═ spaced  \n", "  \xCD spaced  \r\n"},
    };
    for (const Case& c : cases) {
        Diagnostics diagnostics;
        std::string out;
        EXPECT_TRUE(dosTextFile(c.utf8, "F", diagnostics, out));
        EXPECT_EQ(out, c.dos);
    }
    Diagnostics diagnostics;
    // Starts filled to show that old content goes too. The first line converts, yet nothing of it
    // may remain once the second fails.
    std::string out = "old";
    EXPECT_FALSE(dosTextFile("fine\nnot € fine\n", "NOTICE.1", diagnostics, out));
    EXPECT_EQ(out, "");
    EXPECT_EQ(messages(diagnostics),
              "NOTICE.1:2: character \"€\" (U+20AC) is not in code page 437\n");
}

TEST(Cp437Text, TextLinesOfDosAndUnixFilesAlike) {
    EXPECT_EQ(readTextLines("a\r\nb\r\n"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(readTextLines("a\nb"), (std::vector<std::string>{"a", "b"}));
    // The line end before byte 26 closes "a"; no empty line may appear between it and the mark.
    EXPECT_EQ(readTextLines("a\r\n\x1A"
                            "junk\r\n"),
              std::vector<std::string>{"a"});
}

}  // namespace
}  // namespace itembank
