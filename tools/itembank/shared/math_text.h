// SPDX-License-Identifier: MIT
#pragma once
// Mathematics (MathML, TeX) as the text a student reads on the screen:
// 1/3, (a+b)/c, √2, √(x+1), x², x^10, x_1, and the operators and Greek
// letters by the glyphs code page 437 has. The result is UTF-8; what the
// code page lacks is left to the screen text's plain forms.

#include <string>
#include <string_view>
#include <vector>

namespace itembank {

// A MathML element or (with an empty name) a run of its text.
struct MathNode {
    std::string name;  // local name, lower case: "mfrac", "mi", ...
    std::string text;  // a text node's characters
    std::vector<MathNode> children;
    std::string open, close, separators;  // mfenced's attributes, as given
    bool hasOpen = false, hasClose = false, hasSeparators = false;
};

// The text of a <math> element (its annotations left out).
std::string mathmlToText(const MathNode& math);

// One TeX formula (without its delimiters). False when some command has
// no written form: `out` is then untouched.
bool texToText(std::string_view tex, std::string& out);

// A line of running text with its formulas in \( \), \[ \] or $$ $$
// written out. A formula that cannot be written stays as written, with its
// delimiters, and is added to `kept`.
std::string textWithTex(const std::string& line, std::vector<std::string>& kept);

// A superscript or subscript after its base: "²" and "ⁿ" where the code
// page has them, else "^10", "^(a+b)", "_1".
std::string superscript(const std::string& exponent);
std::string subscript(const std::string& index);

}  // namespace itembank
