// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/screen_text.h"

#include <gtest/gtest.h>

#include "tools/itembank/shared/html_text.h"

namespace itembank {
namespace {

using Lines = std::vector<std::string>;

// Covers characters replaced by a plain form, those the code page has, and those that become "?"
// and are listed in `lacking`.
TEST(ScreenText, PlainFormsStandInForWhatCodePage437Lacks) {
    const struct {
        const char* utf8;
        const char* cp437;
        Lines lacking;
    } cases[] = {
        {"\u201Cquoted\u201D and \u2018single\u2019", "\"quoted\" and 'single'", {}},
        {"a \u2013 b \u2014 c\u2026", "a - b - c...", {}},
        {"non\u00A0breaking\tsoft\u00ADhyphen", "non breaking softhyphen", {}},
        {"caf\u00E9 \u00BD", "caf\x82 \xAB", {}},  // the code page's own letters and symbols
        {"\u20AC5 \U0001F600", "?5 ?", {"\"\u20AC\" (U+20AC)", "\"\U0001F600\" (U+1F600)"}},
        {"bell\x07 csi\u009B", "bell? csi?", {"U+0007", "U+009B"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        // Declared inside the loop because toScreenText appends to the list and does not clear it;
        // one shared list would carry entries into the next case.
        Lines lacking;
        EXPECT_EQ(toScreenText(c.utf8, lacking), c.cp437);
        EXPECT_EQ(lacking, c.lacking);
    }
}

TEST(ScreenText, ALetterTheCodePageLacksBecomesItsNearestForm) {
    Lines lacking, replaced;
    // The ó is in the code page and becomes byte A2 directly, while ő goes to ö first and then to
    // byte 94. The expected literal is split after \xA2 because the hex escape would otherwise
    // swallow the following "d".
    EXPECT_EQ(toScreenText("\u0141\u00F3d\u017A, \u0151r, \u00C1frica, s\u0323, \u03BB", lacking,
                           replaced),
              "L\xA2"
              "dz, \x94r, Africa, s, ?");
    // The replacement is listed in UTF-8, not as a code page byte, and ó is absent because it
    // needed none. The combining dot is listed as left out while its "s" stays.
    EXPECT_EQ(replaced, (Lines{"\u0141 \u2192 L", "\u017A \u2192 z", "\u0151 \u2192 \u00F6",
                               "\u00C1 \u2192 A", "\u0323 \u2192 (left out)"}));
    EXPECT_EQ(lacking, Lines{"\"\u03BB\" (U+03BB)"});
}

TEST(ScreenText, WrapBreaksAtSpacesKeepsTheIndentAndCutsOverlongWords) {
    EXPECT_EQ(wrapLine("short", 10), Lines{"short"});
    // "A. one two" is exactly 10 characters and still fits. "three" after the indent of 3 makes 8,
    // and adding " four" would make 13, so it starts another line.
    EXPECT_EQ(wrapLine("A. one two three four", 10, 3),
              (Lines{"A. one two", "   three", "   four"}));
    EXPECT_EQ(wrapLine("  indented words here", 12), (Lines{"  indented", "words here"}));
    // With no space to break at, 15 letters at width 6 are cut into 6, 6 and 3.
    EXPECT_EQ(wrapLine("abcdefghijklmno", 6), (Lines{"abcdef", "ghijkl", "mno"}));
}

TEST(HtmlText, TagsGoEntitiesAreDecodedBlocksAndBreaksEndLines) {
    // The non-breaking space survives as U+00A0 here; turning it into a plain space is left to
    // toScreenText.
    EXPECT_EQ(htmlToText("<p>a &amp; b&nbsp;&lt;c&gt;</p><p>d<br/>e</p>").lines,
              (Lines{"a & b\u00A0<c>", "d", "e"}));
    EXPECT_EQ(htmlToText("<pre>  x\n    y</pre>").lines, (Lines{"  x", "    y"}));
    EXPECT_EQ(htmlToText("  spread\n   over   lines ").lines, Lines{"spread over lines"});
    const HtmlText image = htmlToText("see <img src='x.png' alt='the map'>");
    EXPECT_EQ(image.lines, Lines{"see [image: the map]"});
    EXPECT_EQ(image.images, Lines{"the map"});
}

}  // namespace
}  // namespace itembank
