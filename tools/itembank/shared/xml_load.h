// SPDX-License-Identifier: MIT
#pragma once
// Outside XML parsed within the import's bounds, shared by the readers of
// the XML formats.

#include <functional>
#include <optional>
#include <pugixml.hpp>
#include <string>

namespace itembank {

// The files of a package or of a folder, by their path inside it; nullopt
// for a file that is not there.
using FileReader = std::function<std::optional<std::string>(const std::string&)>;

// Parses `bytes` into `doc`: empty, or why it cannot be read. pugixml
// expands no entities but the five predefined and character references, and
// reads no DTD or any other file.
std::string loadXml(const std::string& bytes, pugi::xml_document& doc);

// An element's name without its namespace prefix, in lower case.
std::string localName(const pugi::xml_node& node);

// The 1-based line of `node` in `bytes`, the text it was parsed from; 0
// when unknown.
int lineOf(const pugi::xml_node& node, const std::string& bytes);

}  // namespace itembank
