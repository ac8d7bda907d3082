#pragma once
// HTML fragments of question banks as the plain lines a text screen shows:
// tags dropped, entities decoded, <br> and paragraphs as line breaks, an
// image as "[image: alt text]".

#include <string>
#include <vector>

namespace itembank {

struct HtmlText {
    std::vector<std::string> lines;
    std::vector<std::string> images;  // the alt text of every image replaced
};

HtmlText htmlToText(const std::string& html);
// The same for a whole page: its body's text.
HtmlText htmlPageToText(const std::string& page);

// Whitespace runs as one space, the ends trimmed: how HTML shows text.
std::string collapseSpaces(const std::string& text);

}  // namespace itembank
