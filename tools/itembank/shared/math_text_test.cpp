// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/math_text.h"

#include <gtest/gtest.h>

#include "tools/itembank/shared/html_text.h"

namespace itembank {
namespace {

// Runs a table of formulas, in MathML, HTML sup and sub or TeX, through htmlToText and compares
// the resulting line with the text expected on the screen. One test walks the table and also
// requires that no formula was left unconverted. The other takes formulas that have no written
// form or are broken, through plainToText and then textWithTex directly, and expects them back
// unchanged and listed.
struct MathCase {
    const char* name;
    const char* html;
    const char* line;  // the one line it becomes
};

// Through the flattener, as every reader meets mathematics.
const MathCase kMathCases[] = {
    {"a fraction", "<math><mfrac><mn>1</mn><mn>3</mn></mfrac></math>", "1/3"},
    {"a sum over a letter",
     "<math><mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mi>c</mi></mfrac></math>",
     "(a+b)/c"},
    {"a root before more text", "<math><msqrt><mn>2</mn></msqrt></math>&gt;2", "√2>2"},
    {"a root of a sum", "<math><msqrt><mi>x</mi><mo>+</mo><mn>1</mn></msqrt></math>", "√(x+1)"},
    {"squares, powers and indices",
     "<math><msup><mi>x</mi><mn>2</mn></msup><mo>+</mo><msup><mi>x</mi><mn>10</mn></msup>"
     "<mo>+</mo><msup><mi>y</mi><mi>n</mi></msup><mo>+</mo><msub><mi>x</mi><mn>1</mn></msub>"
     "</math>",
     "x²+x^10+yⁿ+x_1"},
    {"a power of a sum",
     "<math><msup><mrow><mo>(</mo><mi>a</mi><mo>+</mo><mi>b</mi><mo>)</mo>"
     "</mrow><mrow><mi>n</mi><mo>-</mo><mn>1</mn></mrow></msup></math>",
     "(a+b)^(n-1)"},
    {"the annotation left out",
     "<math><semantics><mrow><mi>π</mi><msup><mi>r</mi><mn>2</mn></msup></mrow>"
     "<annotation encoding=\"application/x-tex\">\\pi r^2</annotation></semantics></math>",
     "πr²"},
    {"a namespace prefix", "<m:math><m:mfrac><m:mn>1</m:mn><m:mn>2</m:mn></m:mfrac></m:math>",
     "1/2"},
    {"a fraction before a letter", "<math><mfrac><mn>1</mn><mn>2</mn></mfrac><mi>x</mi></math>",
     "(1/2)x"},
    {"fenced", "<math><mfenced><mi>a</mi><mi>b</mi></mfenced></math>", "(a,b)"},
    {"html sup and sub", "x<sup>2</sup> + x<sub>1</sub> = 10<sup>10</sup>", "x² + x_1 = 10^10"},
    {"an ordinal is no power", "the 21<sup>st</sup> of May", "the 21st of May"},
    {"TeX inline", "What is \\(\\frac{1}{3}\\) of 9?", "What is 1/3 of 9?"},
    {"TeX display", "$$x^2$$", "x²"},
    {"TeX roots and operators", "\\(\\sqrt{x+1} \\le 2\\pi\\)", "√(x+1) ≤ 2π"},
    {"TeX brackets", "\\[\\frac{a+b}{c}\\]", "(a+b)/c"},
    {"TeX index and power", "\\(x_{10}^{n} \\ge x_1^{10}\\)", "x_10ⁿ ≥ x_1^10"},
    {"TeX Greek and degrees", "\\(\\alpha \\pm \\beta \\approx 3^\\circ\\)", "α ± ß ≈ 3°"},
    {"TeX fraction with neighbours", "\\(2\\frac{1}{3} + \\frac{1}{2}x\\)", "2 1/3 + (1/2)x"},
    {"TeX text and functions", "\\(\\text{area} = \\sin x \\cdot \\left(\\frac{-1}{2}\\right)\\)",
     "area = sin x · (-1/2)"},
    {"dollars that are money", "It costs $5 and $6.", "It costs $5 and $6."},
};

// A new case is one more row in the table. Each row must come out as exactly one line, so input
// that would break into several lines does not fit here.
TEST(MathText, MathematicsBecomesTheTextAStudentReads) {
    for (const MathCase& c : kMathCases) {
        SCOPED_TRACE(c.name);
        // TeX rows carry no tags but take the same path, so this also checks that htmlToText looks
        // for formulas in ordinary text.
        const HtmlText text = htmlToText(c.html);
        EXPECT_EQ(text.lines, std::vector<std::string>{c.line});
        // An unconverted formula would be listed here. The money row relies on it too: the single
        // dollars in "$5 and $6" must not be taken for a formula's delimiters.
        EXPECT_TRUE(text.keptTex.empty());
    }
}

TEST(MathText, TeXWithNoWrittenFormIsKeptAsWrittenAndListed) {
    // Two formulas share the line so that the integral, which is kept, is seen not to stop the
    // conversion of the fraction after it.
    const HtmlText text = plainToText({"Find \\(\\int_0^1 x\\,dx\\) and \\(\\frac{1}{4}\\)."});
    EXPECT_EQ(text.lines, std::vector<std::string>{"Find \\(\\int_0^1 x\\,dx\\) and 1/4."});
    // The listed formula includes its \( and \) and matches the text left in the line character
    // for character.
    EXPECT_EQ(text.keptTex, std::vector<std::string>{"\\(\\int_0^1 x\\,dx\\)"});
    // Broken TeX is kept too, never cut short.
    std::vector<std::string> kept;
    // The second argument of \frac opens a brace that never closes before the delimiter, so the
    // whole formula comes back.
    EXPECT_EQ(textWithTex("\\(\\frac{1}{\\)", kept), "\\(\\frac{1}{\\)");
    // The list is appended to, so this count has to be checked before the calls below add to it.
    EXPECT_EQ(kept.size(), 1u);
    // Nesting past any real formula is kept too, read without recursing that deep.
    const std::string deep =
        "\\(" + std::string(100000, '{') + "x" + std::string(100000, '}') + "\\)";
    EXPECT_EQ(textWithTex(deep, kept), deep);
    // Here each \sqrt takes the next one as its argument, which nests 100000 deep without a single
    // brace. A limit that counted only braces would pass the case above and miss this one.
    const std::string roots = "\\(" + [] {
        std::string r;
        for (int i = 0; i < 100000; ++i) r += "\\sqrt";
        return r;
    }() + "2\\)";
    EXPECT_EQ(textWithTex(roots, kept), roots);
}

}  // namespace
}  // namespace itembank
