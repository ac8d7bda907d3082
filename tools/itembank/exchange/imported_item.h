// SPDX-License-Identifier: MIT
#pragma once
// A question as the readers of outside formats find it, before it is laid
// out for the screen: plain UTF-8 text, one string a line break apart.

#include <string>
#include <vector>

#include "common/info_code.h"

namespace itembank {

// A material's kind is its info code's.
using MaterialKind = proctor::info_code::Kind;

// A passage, hint or table that one or more items show in the info window.
struct ImportedMaterial {
    std::string id;  // the same id: the same FP. file
    MaterialKind kind = MaterialKind::Passage;
    std::vector<std::string> lines;
};

struct ImportedItem {
    std::string origin;                // "file:line" or "file: identifier", for messages
    std::vector<std::string> stem;     // lines
    std::vector<std::string> choices;  // one text each, A first
    std::vector<std::vector<std::string>> explanations;  // per choice, lines
    int key = 0;                                         // index into choices
    std::string category;                                // the topic name; empty for none
    std::string materialId;                              // empty for none
    std::string section;  // the section title it came in; empty when none was given

    // The category's path in a tree of them ("$course$/top/Algebra/Basics"),
    // when the source has one: the import names the topic from it, among
    // the paths of every item.
    std::string categoryPath = "";
};

// What a reader found: the items it could take, what it could not, and
// the warnings for what it changed.
struct ImportLog {
    std::vector<ImportedItem> items;
    std::vector<ImportedMaterial> materials;
    std::vector<std::string> skips;  // "origin: why"
    std::vector<std::string> warnings;
    std::string title;  // a test title, when the input had one

    void skip(const std::string& origin, const std::string& why) {
        skips.push_back(origin + ": skipped: " + why);
    }
    void warn(const std::string& origin, const std::string& what) {
        warnings.push_back(origin + ": warning: " + what);
    }
    // Every reader adds its items here: TooManyItems, naming the item,
    // past kMostImportedItems; an item of more text than kMostItemTextBytes
    // is skipped.
    void add(ImportedItem item);
    // And its passages: BoundExceeded past kMostItemTextBytes.
    void addMaterial(ImportedMaterial material);
};

// Outside text in a message: control characters and bytes that are not
// UTF-8 as visible escapes (\x1b), so that a message cannot move the
// cursor or change the terminal.
std::string visibleText(const std::string& text);

}  // namespace itembank
