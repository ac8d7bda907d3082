// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/input_format.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "console/regular_file.h"

namespace itembank {

namespace {

std::string lowerExtension(const std::string& file) {
    std::string ext = std::filesystem::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

// The name of the first element of an XML text; empty when the text does
// not start as XML (after a byte-order mark, spaces, the declaration,
// comments and a DOCTYPE).
std::string rootElementName(std::string_view text) {
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
    while (true) {
        const size_t start = text.find_first_not_of(" \t\r\n");
        if (start == std::string_view::npos || text[start] != '<') return "";
        text.remove_prefix(start);
        if (text.rfind("<?", 0) == 0 || text.rfind("<!", 0) == 0) {
            const std::string_view close = text.rfind("<!--", 0) == 0 ? "-->" : ">";
            const size_t end = text.find(close);
            if (end == std::string_view::npos) return "";
            text.remove_prefix(end + close.size());
            continue;
        }
        size_t end = 1;
        while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) &&
               text[end] != '>' && text[end] != '/') {
            ++end;
        }
        std::string name(text.substr(1, end - 1));
        if (const size_t colon = name.find(':'); colon != std::string::npos)
            name.erase(0, colon + 1);
        return name;
    }
}

}  // namespace

InputFormat detectInputFormat(const std::string& file, bool isFolder, std::string_view head) {
    if (isFolder || head.rfind("PK\x03\x04", 0) == 0) return InputFormat::Qti;
    const std::string ext = lowerExtension(file);
    // A package that is not a zip is refused as one, never read as text.
    if (ext == ".zip" || ext == ".imscc" || ext == ".imscp") return InputFormat::Qti;
    if (ext == ".gift") return InputFormat::Gift;
    if (ext == ".aiken") return InputFormat::Aiken;
    const std::string root = rootElementName(head);
    if (root == "quiz") return InputFormat::MoodleXml;
    // GIFT may open with HTML ("<b>Who</b> ... {=me}"): only an XML
    // declaration or the root of a QTI file makes a text XML.
    std::string_view start = head;
    if (start.rfind("\xEF\xBB\xBF", 0) == 0) start.remove_prefix(3);
    start.remove_prefix(std::min(start.find_first_not_of(" \t\r\n"), start.size()));
    const bool qtiRoot = root == "questestinterop" || root == "assessmentItem" ||
                         root == "assessmentTest" || root == "manifest" ||
                         root.rfind("qti-", 0) == 0;
    if (qtiRoot || start.rfind("<?xml", 0) == 0 || ext == ".xml" || ext == ".qti") {
        return InputFormat::Qti;
    }
    return InputFormat::Text;
}

std::string readHead(const std::string& file, size_t most) {
    // Only a regular file: a FIFO would hang the read.
    const proctor::OpenedFile opened = proctor::openRegularFileAnywhere(file);
    if (!opened.ok()) return "";
    std::string bytes(most, '\0');
    size_t got = 0;
    while (got < most) {
        const ssize_t n = ::read(opened.fd, bytes.data() + got, most - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(opened.fd);
    bytes.resize(got);
    return bytes;
}

}  // namespace itembank
