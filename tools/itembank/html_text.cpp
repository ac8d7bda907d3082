/*
 * Parses HTML with libxml2 and flattens the tree into plain lines and a list of image texts. A
 * fragment is wrapped in a page first, so both entry points share one route: parse, walk, flush
 * the last line, trim blank lines at both ends. The walker carries one unfinished line through the
 * whole recursion, and blocks, <br> and newlines in preformatted text close it. A document that
 * cannot be parsed gives no lines.
 */
#include "tools/itembank/html_text.h"

#include <libxml/HTMLparser.h>
#include <libxml/tree.h>

#include <cstring>
#include <memory>

namespace itembank {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

bool named(const xmlNode* node, std::initializer_list<const char*> names) {
    for (const char* name : names) {
        if (xmlStrcasecmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0) return true;
    }
    return false;
}

struct Walker {
    HtmlText result;
    std::string current;
    // A count rather than a flag, since "pre" elements can nest. Above zero, whitespace is kept.
    int preDepth = 0;

    // Adds the line even when empty, so two <br> in a row give a blank line. breakBlock skips an
    // empty one, so nested blocks add none.
    void endLine() {
        while (!current.empty() && current.back() == ' ' && preDepth == 0) current.pop_back();
        result.lines.push_back(current);
        current.clear();
    }
    void breakBlock() {
        if (!current.empty()) endLine();
    }
    void text(const char* bytes) {
        for (const char* p = bytes; *p != '\0'; ++p) {
            if (preDepth > 0) {
                if (*p == '\n') {
                    endLine();
                } else if (*p != '\r') {
                    current += *p;
                }
            } else if (isSpace(*p)) {
                // Judged by the line so far, not by the text node, so spaces also collapse across
                // tags: "a <b> b</b>" gives "a b".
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
            if (named(node, {"br"})) {
                endLine();
                continue;
            }
            if (named(node, {"img"})) {
                // libxml2 returns a copy that the caller must free, or null without the attribute.
                // Such an image shows as "[image: ]" and still gets its entry in the list.
                xmlChar* alt = xmlGetProp(node, reinterpret_cast<const xmlChar*>("alt"));
                const std::string altText =
                    alt != nullptr ? collapseSpaces(reinterpret_cast<const char*>(alt)) : "";
                xmlFree(alt);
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
                // Ends the line while the depth still counts, so its trailing spaces are kept.
                if (!current.empty()) endLine();
                --preDepth;
            }
            if (block) breakBlock();
            // Keeps neighbouring cells apart: cells 1 and 2 give "1 2". The end of the row trims
            // the last space.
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
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(
        htmlReadMemory(page.data(), static_cast<int>(page.size()), nullptr, "UTF-8",
                       HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET),
        xmlFreeDoc);
    Walker walker;
    if (doc != nullptr) walker.walk(xmlDocGetRootElement(doc.get()));
    walker.breakBlock();
    std::vector<std::string>& lines = walker.result.lines;
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    size_t first = 0;
    while (first < lines.size() && lines[first].empty()) ++first;
    lines.erase(lines.begin(), lines.begin() + static_cast<long>(first));
    return walker.result;
}

std::string collapseSpaces(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (isSpace(c)) {
            if (!out.empty() && out.back() != ' ') out += ' ';
        } else {
            out += c;
        }
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace itembank
