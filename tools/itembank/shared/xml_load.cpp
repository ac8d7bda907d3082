// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/xml_load.h"

#include <algorithm>
#include <cctype>

#include "tools/itembank/shared/import_bounds.h"

namespace itembank {

namespace {

// How deep a document nests, found without recursion: the readers that
// walk it recurse.
bool nestsDeeperThan(const pugi::xml_document& doc, int most) {
    // Top-level nodes count as depth 0 and text nodes count as a level, so <a><b>x</b></a> reaches
    // depth 2.
    int depth = 0;
    for (pugi::xml_node node = doc.first_child(); node;) {
        if (node.first_child()) {
            node = node.first_child();
            if (++depth > most) return true;
            continue;
        }
        // Climbs until some ancestor has a next sibling; arriving back at the document means the
        // whole tree was walked.
        while (!node.next_sibling()) {
            node = node.parent();
            --depth;
            if (node == doc) return false;
        }
        node = node.next_sibling();
    }
    // Reached only when the document has no nodes.
    return false;
}

}  // namespace

std::string loadXml(const std::string& bytes, pugi::xml_document& doc) {
    // Counted before pugixml builds a node for each.
    size_t marks = 0;
    for (size_t at = bytes.find('<'); at != std::string::npos; at = bytes.find('<', at + 1)) {
        // Closing tags are skipped, so <a><b/></a> counts 2; comments and declarations count as
        // well.
        if (at + 1 < bytes.size() && bytes[at + 1] == '/') continue;
        if (++marks > kMostXmlMarkup) {
            return "more than " + std::to_string(kMostXmlMarkup) + " elements";
        }
    }
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed) return std::string("not XML (") + parsed.description() + ")";
    if (nestsDeeperThan(doc, kMostXmlDepth)) {
        // Empties the document so that a caller cannot recurse into the tree just refused.
        doc.reset();
        return "elements nested deeper than " + std::to_string(kMostXmlDepth);
    }
    return "";
}

std::string localName(const pugi::xml_node& node) {
    std::string name = node.name();
    // Cuts through the first colon: "m:mfrac" becomes "mfrac".
    if (const size_t colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return name;
}

int lineOf(const pugi::xml_node& node, const std::string& bytes) {
    const ptrdiff_t offset = node.offset_debug();
    // A negative offset means pugixml has no position for the node; one past the end would make
    // the count below read outside `bytes`.
    if (offset < 0 || static_cast<size_t>(offset) > bytes.size()) return 0;
    return 1 + static_cast<int>(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

}  // namespace itembank
