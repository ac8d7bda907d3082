// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/gift/gift_writer.h"

#include <map>

namespace itembank {

namespace {

// Writes the items of a log as GIFT text, in the form readGift reads. writeGift first walks the
// items to name them and to group their indexes by topic, then writes topic by topic, so that one
// $CATEGORY: line covers the questions below it. Stems and explanations go through joinLines and
// then giftEscape, which turns the line breaks between their lines into "\n" escapes.
std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\n" : "") + lines[i];
    return text;
}

}  // namespace

std::string giftEscape(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '~':
            case '=':
            case '#':
            case '{':
            case '}':
            case ':':
            case '\\':
                out += '\\';
                out += c;
                break;
            case '\n':
                // A real line break would end up as a space in readGift, and two in a row would
                // end the question.
                out += "\\n";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string writeGift(const ImportLog& test) {
    // Section number and position of each item, for its name.
    std::map<std::string, int> sectionNumber;
    // Keeps topics in order of first appearance, which the sorted keys of byTopic would lose.
    std::vector<std::string> topics;
    std::map<std::string, std::vector<size_t>> byTopic;
    // Indexed like test.items, so a name keeps the item's place in its section although the output
    // is grouped by topic.
    std::vector<std::string> names;
    std::map<int, int> counts;
    for (size_t i = 0; i < test.items.size(); ++i) {
        const ImportedItem& item = test.items[i];
        // emplace leaves a known section's number alone; for a new one size() is read before the
        // insertion, so numbers run from 1.
        const auto [at, fresh] =
            sectionNumber.emplace(item.section, static_cast<int>(sectionNumber.size()) + 1);
        const int s = at->second;
        names.push_back("S" + std::to_string(s) + "-Q" + std::to_string(++counts[s]));
        if (!byTopic.count(item.category)) {
            // Items without a topic come before the first $CATEGORY:, which
            // would otherwise hold them.
            if (item.category.empty()) {
                topics.insert(topics.begin(), item.category);
            } else {
                topics.push_back(item.category);
            }
        }
        byTopic[item.category].push_back(i);
    }
    std::string out = "// " + giftEscape(test.title) + "\n";
    for (const std::string& topic : topics) {
        if (!topic.empty()) out += "\n$CATEGORY: " + topic + "\n";
        for (size_t i : byTopic[topic]) {
            const ImportedItem& item = test.items[i];
            out += "\n::" + names[i] + "::" + giftEscape(joinLines(item.stem)) + " {\n";
            for (size_t c = 0; c < item.choices.size(); ++c) {
                out += std::string(static_cast<int>(c) == item.key ? "=" : "~") +
                       giftEscape(item.choices[c]);
                if (c < item.explanations.size() && !item.explanations[c].empty()) {
                    out += " #" + giftEscape(joinLines(item.explanations[c]));
                }
                out += "\n";
            }
            out += "}\n";
        }
    }
    return out;
}

}  // namespace itembank
