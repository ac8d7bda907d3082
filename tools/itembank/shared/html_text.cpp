// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/html_text.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>

#include "console/printable_text.h"
#include "tools/itembank/shared/math_text.h"
#include "tools/itembank/shared/xml_library.h"

namespace itembank {

namespace {

// Flattens HTML into lines of plain text, and gathers the alt texts of its images and the formulas
// that had to stay as TeX. The parser turns the page into a tree, which Walker visits in document
// order, building one line at a time in `current` and moving it to the result when a break comes.
// MathML is copied into a MathNode tree and converted on the spot, while TeX waits for a pass over
// the finished lines. Plain text skips the parser and takes just that last pass. After a walk
// breakBlock must run once more, or text still in `current` is lost.
bool isSpace(char c) {
    // ASCII whitespace alone: a no-break space, two bytes in UTF-8, is kept as a character.
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Compares the whole name without regard to case, prefix included, so "m:p" is not taken for "p".
bool named(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (xmlLibrary().strcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0)
            return true;
    }
    return false;
}

// An element's name without its namespace prefix ("m:mfrac" is "mfrac").
std::string localName(const xmlNode* node) {
    std::string name = reinterpret_cast<const char*>(node->name);
    if (const size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
    // The math converter compares names exactly, so they are lowercased here; tolower needs the
    // unsigned cast for bytes past 127.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

// Leaves `value` alone and returns false when the attribute is absent, which lets a caller tell
// open="" from no `open` at all.
bool property(const xmlNode* node, const char* name, std::string& value) {
    xmlChar* found = xmlLibrary().getProp(node, reinterpret_cast<const xmlChar*>(name));
    if (found == nullptr) return false;
    value = reinterpret_cast<const char*>(found);
    // getProp hands over a copy that the caller owns.
    xmlLibrary().free(found);
    return true;
}

// Text becomes a child without a name, an element a child with one: <mn>2</mn> is "mn" holding a
// nameless "2". Comments and other node types are dropped.
MathNode mathTree(const xmlNode* node) {
    MathNode math;
    math.name = localName(node);
    if (math.name == "mfenced") {
        math.hasOpen = property(node, "open", math.open);
        math.hasClose = property(node, "close", math.close);
        math.hasSeparators = property(node, "separators", math.separators);
    }
    for (const xmlNode* c = node->children; c != nullptr; c = c->next) {
        if (c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) {
            MathNode text;
            if (c->content != nullptr) text.text = reinterpret_cast<const char*>(c->content);
            math.children.push_back(std::move(text));
        } else if (c->type == XML_ELEMENT_NODE) {
            math.children.push_back(mathTree(c));
        }
    }
    return math;
}

struct Walker {
    HtmlText result;
    std::string current;
    // A count, not a flag, so that leaving an inner <pre> does not end the outer one.
    int preDepth = 0;

    // Writes the line even when it is empty, so two <br> in a row leave a blank line. Trailing
    // spaces survive inside <pre>.
    void endLine() {
        while (!current.empty() && current.back() == ' ' && preDepth == 0) current.pop_back();
        result.lines.push_back(current);
        current.clear();
    }
    // Does nothing on an empty line, so nested blocks such as <div><p> open without blank lines.
    void breakBlock() {
        if (!current.empty()) endLine();
    }
    // Looks at the end of `current` rather than at its own input, so a run of spaces that crosses
    // a tag still collapses: "a " followed by " b" gives "a b".
    void text(const char* bytes) {
        for (const char* p = bytes; *p != '\0'; ++p) {
            if (preDepth > 0) {
                if (*p == '\n') {
                    endLine();
                } else if (*p != '\r') {
                    // Spaces are kept here, and a "\r\n" makes one break because the "\r" is
                    // dropped.
                    current += *p;
                }
            } else if (isSpace(*p)) {
                if (!current.empty() && current.back() != ' ') current += ' ';
            } else {
                current += *p;
            }
        }
    }
    void walk(const xmlNode* node) {
        for (; node != nullptr; node = node->next) {
            if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
                if (node->content != nullptr) text(reinterpret_cast<const char*>(node->content));
                continue;
            }
            if (node->type != XML_ELEMENT_NODE) continue;
            if (named(node, {"script", "style", "head"})) continue;
            if (localName(node) == "math") {
                text(mathmlToText(mathTree(node)).c_str());
                continue;
            }
            if (named(node, {"sup", "sub"})) {
                // Its text on its own, then written after its base.
                std::string base;
                // With `current` emptied, the recursive walk collects the raised or lowered text
                // alone; the base comes back afterwards.
                base.swap(current);
                walk(node->children);
                const std::string inside = collapseSpaces(current);
                current = std::move(base);
                // Letters raised after a number are an ordinal ("1st", "2e"), not a power.
                const bool ordinal =
                    named(node, {"sup"}) && inside.size() >= 2 && !current.empty() &&
                    std::isdigit(static_cast<unsigned char>(current.back())) &&
                    std::all_of(inside.begin(), inside.end(),
                                [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
                // "1<sup>st</sup>" gives "1st", "10<sup>-3</sup>" gives "10^(-3)". A single letter
                // is still a power: "2<sup>n</sup>" gives "2ⁿ".
                if (ordinal) {
                    text(inside.c_str());
                } else {
                    text((named(node, {"sup"}) ? superscript(inside) : subscript(inside)).c_str());
                }
                continue;
            }
            if (named(node, {"br"})) {
                endLine();
                continue;
            }
            if (named(node, {"img"})) {
                xmlChar* alt = xmlLibrary().getProp(node, reinterpret_cast<const xmlChar*>("alt"));
                // An image without alt text still shows, as "[image: ]", and is still listed.
                const std::string altText =
                    alt != nullptr ? collapseSpaces(reinterpret_cast<const char*>(alt)) : "";
                xmlLibrary().free(alt);
                result.images.push_back(altText);
                text(("[image: " + altText + "]").c_str());
                continue;
            }
            const bool block =
                named(node, {"p", "div", "li", "ul", "ol", "h1", "h2", "h3", "h4", "h5", "h6", "tr",
                             "table", "blockquote", "pre", "dl", "dt", "dd"});
            const bool pre = named(node, {"pre"});
            if (block) breakBlock();
            if (pre) ++preDepth;
            walk(node->children);
            if (pre) {
                // Must come before the depth drops: breakBlock below would trim the spaces at the
                // end of the last preformatted line.
                if (!current.empty()) endLine();
                --preDepth;
            }
            if (block) breakBlock();
            // Keeps neighbouring cells apart on their row's line; endLine trims the space after
            // the last one.
            if (named(node, {"td", "th"}) && !current.empty() && current.back() != ' ') {
                current += ' ';
            }
        }
    }
};

}  // namespace

HtmlText htmlToText(const std::string& html) {
    return htmlPageToText("<html><body>" + html + "</body></html>");
}

HtmlText htmlPageToText(const std::string& page) {
    const XmlLibrary& xml = xmlLibrary();
    // The tree belongs to the document, so the document has to live until the walk is over. NONET
    // keeps the parser off the network.
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        xml.readHtml(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                     HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xml.freeDoc);
    Walker walker;
    // A page that gives no document yields an empty result, not an error.
    if (doc != nullptr) walker.walk(xml.rootElement(doc.get()));
    walker.breakBlock();
    std::vector<std::string>& lines = walker.result.lines;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    // Blank lines go from both ends; those between lines of text stay.
    size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));
    // Done on whole lines, so a formula broken up by inline tags is in one piece again. One that
    // spans two lines is not matched.
    for (std::string& line : lines) line = textWithTex(line, walker.result.keptTex);
    return walker.result;
}

HtmlText plainToText(std::vector<std::string> lines) {
    HtmlText text;
    for (std::string& line : lines) line = textWithTex(line, text.keptTex);
    text.lines = std::move(lines);
    return text;
}

// One warning for each entry, repeats included.
void warnAboutText(const HtmlText& text, const std::string& origin, ImportLog& log) {
    for (const std::string& alt : text.images) {
        log.warn(origin, "an image is shown as \"[image: " + visibleText(alt) + "]\"");
    }
    for (const std::string& tex : text.keptTex) {
        log.warn(origin, "the formula " + visibleText(tex) +
                             " has no form in plain text: it is shown as written");
    }
}

std::string collapseSpaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (isSpace(c)) {
            // Spaces at the start are dropped because `out` is still empty: " a \n b " gives "a
            // b".
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string joinedLine(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) {
        const std::string part = collapseSpaces(line);
        if (!part.empty()) out += (out.empty() ? "" : " ") + part;
    }
    return out;
}

std::string plainTextAsHtml(const std::string& text) {
    std::string html;
    // Escaping comes first, as otherwise the <br> tags added here would be escaped too.
    for (const char c : proctor::htmlEscaped(text)) {
        if (c == '\n') {
            html += "<br>";
        } else {
            html += c;
        }
    }
    return html;
}

}  // namespace itembank
