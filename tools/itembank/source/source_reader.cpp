// SPDX-License-Identifier: MIT
#include "tools/itembank/source/source_reader.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "common/info_code.h"
#include "console/cp437.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/source/item_source.h"

namespace itembank {

namespace {

namespace fs = std::filesystem;

// Turns item sources into one import log in UTF-8. readTestSources gathers the files, parses them
// and puts the sections in order, then builds the items of each section with the topic names,
// title and material found in that section's own folder. findBeside looks these files up without
// regard to case, which works only when the wanted name is given in capitals. A file that is not
// there gives an empty path, and the callers decide whether that is a fault.
std::string findBeside(const std::string& dir, const std::string& name) {
    // With an error code, a folder that cannot be opened lists as empty where the plain call would
    // throw.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string candidate = entry.path().filename().string();
        std::transform(candidate.begin(), candidate.end(), candidate.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (candidate == name) return entry.path().string();
    }
    return "";
}

bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        size_t length = 1;
        const char32_t cp = proctor::decodeUtf8One(text.substr(i), &length);
        // U+FFFD stands for bytes that do not decode, unless the text itself spells that character
        // as EF BF BD.
        if (cp == 0xFFFD && text.substr(i, length) != "\xEF\xBF\xBD") return false;
        i += length;
    }
    return true;
}

// Lines of a text file beside the sources, as UTF-8 whether it is the
// author's UTF-8 or a DOS file.
std::vector<std::string> readBeside(const std::string& path) {
    std::vector<std::string> lines = readTextLines(readWholeFile(path));
    for (std::string& line : lines) {
        // Decided line by line: a lone byte 82 is not UTF-8, so "caf" followed by it is converted,
        // while a plain ASCII line stays as it is.
        if (!isUtf8(line)) line = proctor::cp437ToUtf8(line);
    }
    return lines;
}

std::vector<std::string> utf8Lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& line : lines) out.push_back(proctor::cp437ToUtf8(line));
    return out;
}

std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

}  // namespace

ImportLog readTestSources(const std::vector<std::string>& sources, Diagnostics& diagnostics) {
    std::vector<std::string> files;
    for (const std::string& source : sources) {
        if (!fs::is_directory(source)) {
            files.push_back(source);
            continue;
        }
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(source)) {
            if (entry.path().extension() == ".items") found.push_back(entry.path().string());
        }
        // A folder is listed in no fixed order; sorting gives the same result on every run.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    ImportLog log;
    std::vector<SectionSource> sections;
    for (const std::string& file : files) {
        sections.push_back(parseItemSource(file, readWholeFile(file), diagnostics));
    }
    // Section numbers, not the order of the arguments, decide the order of the items. Two sources
    // with the same number may come out either way round, as std::sort is not stable.
    std::sort(sections.begin(), sections.end(),
              [](const SectionSource& a, const SectionSource& b) { return a.section < b.section; });
    for (const SectionSource& section : sections) {
        // A bare file name has an empty parent path, which cannot be listed as a folder.
        const std::string dir = fs::path(section.file).parent_path().empty()
                                    ? "."
                                    : fs::path(section.file).parent_path().string();
        std::vector<std::string> categories;
        if (const std::string path = findBeside(dir, "CATNAMES"); !path.empty()) {
            categories = readBeside(path);
        }
        // The first section in order whose PARMS.TXT has a second line with text gives the title;
        // later ones are not looked up.
        if (log.title.empty()) {
            if (const std::string path = findBeside(dir, "PARMS.TXT"); !path.empty()) {
                const std::vector<std::string> parms = readBeside(path);
                if (parms.size() > 1) log.title = parms[1];
            }
        }
        for (const SourceItem& source : section.items) {
            ImportedItem item;
            item.origin = section.file + ":" + std::to_string(source.line);
            item.section = proctor::cp437ToUtf8(section.title);
            // Answers count from 1 in the source and from 0 in the log: answer 3 becomes key 2.
            item.key = source.answerKey - 1;
            item.stem = utf8Lines(source.stem.lines);
            for (const std::string& line : utf8Lines(source.choices.lines)) {
                const bool starts = line.size() >= 2 &&
                                    std::isupper(static_cast<unsigned char>(line[0])) &&
                                    line[1] == '.';
                // "A. Paris" opens a choice with the text "Paris", and a line without such a label
                // is joined to the choice before it. The very first line opens one even without a
                // label, so back() below has a choice to add to.
                if (starts || item.choices.empty()) {
                    item.choices.push_back(trimmed(starts ? line.substr(2) : line));
                } else if (const std::string more = trimmed(line); !more.empty()) {
                    item.choices.back() += (item.choices.back().empty() ? "" : " ") + more;
                }
            }
            for (size_t c = 1; c <= item.choices.size() && c <= 5; ++c) {
                std::vector<std::string> lines = utf8Lines(source.explanations[c].lines);
                // One empty line goes from the front but every empty line from the end. A list
                // left with nothing is still added, so explanations keep the positions of their
                // choices.
                if (!lines.empty() && trimmed(lines.front()).empty()) lines.erase(lines.begin());
                while (!lines.empty() && trimmed(lines.back()).empty()) lines.pop_back();
                item.explanations.push_back(std::move(lines));
            }
            if (source.category >= 1 && static_cast<size_t>(source.category) <= categories.size()) {
                item.category = categories[static_cast<size_t>(source.category - 1)];
            }
            if (source.infoCode > 0) {
                const std::string name = proctor::info_code::fileName(source.infoCode);
                item.materialId = name;
                // Material is known by its file name across the whole log, so items that share a
                // passage load it once.
                const bool known =
                    std::any_of(log.materials.begin(), log.materials.end(),
                                [&](const ImportedMaterial& m) { return m.id == name; });
                if (!known) {
                    const std::string path = findBeside(dir, name);
                    if (path.empty()) {
                        diagnostics.error(section.file, source.infoLine,
                                          name + " is not beside the source");
                        // No item may name material that the log does not hold.
                        item.materialId.clear();
                    } else {
                        log.materials.push_back(
                            {name, proctor::info_code::kindOf(source.infoCode), readBeside(path)});
                    }
                }
            }
            log.items.push_back(std::move(item));
        }
    }
    return log;
}

}  // namespace itembank
