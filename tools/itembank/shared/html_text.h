// SPDX-License-Identifier: MIT
#pragma once
// HTML fragments of question banks as the plain lines a text screen shows:
// tags dropped, entities decoded, <br> and paragraphs as line breaks, an
// image as "[image: alt text]", mathematics (MathML, <sup>/<sub>, TeX in
// \( \), \[ \] or $$ $$) as readable text.

#include <string>
#include <vector>

#include "tools/itembank/exchange/imported_item.h"

namespace itembank {

struct HtmlText {
    std::vector<std::string> lines;
    std::vector<std::string> images;   // the alt text of every image replaced
    std::vector<std::string> keptTex;  // formulas with no written form, left as written
};

HtmlText htmlToText(const std::string& html);
// The same for a whole page: its body's text.
HtmlText htmlPageToText(const std::string& page);

// Lines of plain text (not HTML) with their TeX written out the same way.
HtmlText plainToText(std::vector<std::string> lines);

// The warnings a reader gives for what the flattening changed or could
// not: each image shown by its alt text, each formula kept as TeX.
void warnAboutText(const HtmlText& text, const std::string& origin, ImportLog& log);

// Whitespace runs as one space, the ends trimmed: how HTML shows text.
std::string collapseSpaces(const std::string& text);

// Lines as one line, each with its spaces collapsed, empty ones left out:
// the text of a choice.
std::string joinedLine(const std::vector<std::string>& lines);

// Plain text as the HTML that shows it: escaped, its line breaks kept.
std::string plainTextAsHtml(const std::string& text);

}  // namespace itembank
