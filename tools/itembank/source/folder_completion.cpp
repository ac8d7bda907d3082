// SPDX-License-Identifier: MIT
#include "tools/itembank/source/folder_completion.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>

#include "console/cp437.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/whole_file.h"
#include "tools/itembank/source/folder_templates.h"
#include "tools/itembank/source/item_source.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Counted in characters, not bytes, by the loop that cuts section names for a new PARMS.TXT.
constexpr size_t kSectionNameWidth = 10;

// Folds byte by byte, so names that differ only in case get one key. The cast matters:
// std::toupper is undefined for a negative char, which a byte from 128 up is where char is signed.
std::string upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

// A number alone on a line, as the programs read a count; -1 for anything else.
int countOn(const std::string& line) {
    // Only spaces are trimmed: a tab beside the digits gives -1, and so does an empty or blank
    // line.
    const size_t first = line.find_first_not_of(' ');
    const size_t last = line.find_last_not_of(' ');
    if (first == std::string::npos) return -1;
    const std::string digits = line.substr(first, last - first + 1);
    // Three digits at most keeps std::stoi in range: " 12 " gives 12, while "1000" and "-3" give
    // -1.
    if (digits.size() > 3 || digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

struct SectionFacts {
    std::string title;  // UTF-8
    size_t items = 0;
};

// Both counts stay -1 until they are read; readParms also puts `sections` back to -1 to tell its
// caller that the file cannot be used.
struct Parms {
    std::vector<std::string> lines;
    std::string title;
    int sections = -1;
    int categories = -1;
};

Parms readParms(const std::string& path, Diagnostics& diagnostics) {
    Parms parms;
    parms.lines = readTextLines(readWholeFile(path));
    // Lines are numbered from 1 as in the messages; one past the end reads as empty, which countOn
    // turns into -1.
    const auto line = [&](size_t k) { return k <= parms.lines.size() ? parms.lines[k - 1] : ""; };
    parms.title = line(2);  // a source folder is UTF-8
    parms.sections = countOn(line(4));
    if (parms.sections >= 1 && parms.sections <= 10) {
        parms.categories = countOn(line(7 + static_cast<size_t>(parms.sections)));
    }
    if (parms.sections < 1 || parms.sections > 10 || parms.categories < 0 ||
        parms.categories > 45) {
        diagnostics.error(path, 0,
                          "its section count (line 4) or topic count (line 7 + sections) cannot "
                          "be read; mend it (itembank check --test shows the layout), or take it "
                          "away and proctor new makes one from the .items files");
        parms.sections = -1;
    }
    return parms;
}

}  // namespace

bool isResultsFile(const std::string& name) {
    const std::string dos = upper(name);
    const auto perSection = [&](const char* stem) {
        // The length is tested first, so that dos[8] exists: "sectres.1" has 9 characters and its
        // digit is the last.
        return dos.size() == 9 && dos.starts_with(stem) &&
               std::isdigit(static_cast<unsigned char>(dos[8]));
    };
    return dos == "SECT.NUM" || perSection("SECTRES.") || perSection("SECTIDX.") ||
           perSection("SECTDAT.");
}

// Gathers what the folder has, reads the section facts out of the items, settles the counts and
// title from PARMS.TXT or from those facts, and collects the contents in `files`. Writing comes
// last, so each early return leaves the output untouched.
Completion completeSourceFolder(const std::string& sourceDir, const std::string& output,
                                const std::string& title, Diagnostics& diagnostics) {
    std::map<std::string, std::string> present;  // DOS name -> path
    std::vector<std::string> itemFiles;
    for (const auto& entry : fs::directory_iterator(sourceDir)) {
        if (!entry.is_regular_file()) continue;
        const std::string name = entry.path().filename().string();
        // This test minds the case, unlike the lookups in `present`: a name ending in ".ITEMS" is
        // not taken as an item file.
        if (name.ends_with(".items")) itemFiles.push_back(entry.path().string());
        present.emplace(upper(name), entry.path().string());
    }
    // The directory iterator gives no fixed order. Sorting makes the messages come out alike on
    // each run, and settles which file's title and item count stay when two name the same section:
    // the later one's.
    std::sort(itemFiles.begin(), itemFiles.end());
    if (itemFiles.empty()) {
        diagnostics.error(sourceDir, 0,
                          "no .items files: the items are the one part of a test that cannot be "
                          "made (write them as FORMAT.md shows, or give a GIFT, Aiken or QTI "
                          "file to import)");
        return {};
    }

    // What the items say; their faults are pack's to report, in full.
    std::map<int, SectionFacts> sections;
    int highestCategory = 0;
    for (const std::string& file : itemFiles) {
        // Takes the parser's messages, so that they reach the caller only when the section number
        // is missing.
        Diagnostics quiet;
        const SectionSource source = parseItemSource(file, readWholeFile(file), quiet);
        if (source.section < 1) {
            // Without its section number nothing can be made for it.
            for (const Diagnostic& d : quiet.list()) {
                if (!d.warning) diagnostics.error(d.file, d.line, d.message);
            }
            if (!diagnostics.hasErrors()) diagnostics.error(file, 0, "no \"section N\" line");
            return {};
        }
        SectionFacts& facts = sections[source.section];
        // The parsed title is CP437, while the contents collected below are UTF-8.
        facts.title = proctor::cp437ToUtf8(source.title);
        facts.items = source.items.size();
        for (const SourceItem& item : source.items) {
            highestCategory = std::max(highestCategory, item.category);
        }
    }

    Completion done;
    std::map<std::string, std::string> files;  // name -> UTF-8 content
    // Names must be asked for in capitals, as the keys of `present` are.
    const auto has = [&](const std::string& name) { return present.count(name) > 0; };

    int sectionCount = 0;
    int categoryCount = 0;
    std::string packageTitle = title;
    if (has("PARMS.TXT")) {
        Parms parms = readParms(present["PARMS.TXT"], diagnostics);
        if (parms.sections < 0) return {};
        sectionCount = parms.sections;
        categoryCount = parms.categories;
        if (title.empty()) {
            packageTitle = parms.title;
        } else {
            parms.lines[1] = title;
        }
        std::string text;
        for (const std::string& line : parms.lines) text += line + "\n";
        files["PARMS.TXT"] = text;
    } else {
        // The sections are the item files, numbered as they say.
        sectionCount = static_cast<int>(sections.size());
        for (int s = 1; s <= sectionCount; ++s) {
            // As many numbers as sections, each 1 or more, so a gap or a high number leaves one of
            // 1 to N out: files for 1 and 3 make N 2, and section 2 is missing.
            if (!sections.count(s)) {
                diagnostics.error(sourceDir, 0,
                                  "without a PARMS.TXT the .items files must be sections 1 to " +
                                      std::to_string(sectionCount) + "; none is section " +
                                      std::to_string(s));
                return {};
            }
        }
        if (sectionCount > 10) {
            diagnostics.error(sourceDir, 0, "more than 10 sections of .items; a test holds 10");
            return {};
        }
        if (has("CATNAMES")) {
            categoryCount =
                static_cast<int>(readTextLines(readWholeFile(present["CATNAMES"])).size());
        }
        // The count must cover the highest category an item uses: 3 names and an item in category
        // 7 give 7. 45 is also the most that readParms accepts.
        categoryCount = std::min(std::max(categoryCount, highestCategory), 45);
        if (packageTitle.empty()) {
            packageTitle = fs::path(sourceDir).lexically_normal().filename().string();
            // A path such as "tests/" or "." has no usable last part. Made absolute and normalised
            // it ends in a slash, so the parent's last part is the folder's own name.
            if (packageTitle.empty() || packageTitle == ".") {
                packageTitle =
                    fs::absolute(sourceDir).lexically_normal().parent_path().filename().string();
            }
        }
        std::string parms = "Package title:\n" + packageTitle + "\nNumber of sections:\n" +
                            std::to_string(sectionCount) +
                            "\nSection names, one per line (up to 10 characters fit under a bar "
                            "of the graph):\n";
        for (int s = 1; s <= sectionCount; ++s) {
            std::string name =
                sections[s].title.empty() ? "Section " + std::to_string(s) : sections[s].title;
            std::string shown;
            size_t chars = 0;
            // `i` moves by bytes and `chars` by characters, so a character of several bytes is
            // kept whole or left out. "Reasoning test" is cut after its tenth character, a space,
            // which is then trimmed to leave "Reasoning".
            for (size_t i = 0; i < name.size() && chars < kSectionNameWidth; ++chars) {
                size_t length = 1;
                proctor::decodeUtf8One(std::string_view(name).substr(i), &length);
                shown += name.substr(i, length);
                i += length;
            }
            while (!shown.empty() && shown.back() == ' ') shown.pop_back();
            parms += shown + "\n";
        }
        parms += "Number of topic categories (lines of CATNAMES):\n" +
                 std::to_string(categoryCount) +
                 "\nData path prefix (empty: the current directory):\n\n";
        files["PARMS.TXT"] = parms;
    }
    if (!has("CATNAMES")) {
        std::string names;
        for (int c = 1; c <= categoryCount; ++c) names += "Topic " + std::to_string(c) + "\n";
        files["CATNAMES"] = names;
    }
    // A given title replaces the folder's TITLE too; a LOGO or COPYRITE that the folder has gets
    // no entry here.
    if (!has("TITLE") || !title.empty()) files["TITLE"] = titleFile(packageTitle);
    if (!has("MENUDAT")) files["MENUDAT"] = kMenuTemplate;
    if (!has("TSTSHLL.1")) files["TSTSHLL.1"] = kShellTemplate;
    if (!has("TARGET.TST")) files["TARGET.TST"] = kTargetTemplate;
    if (!has("LOGO")) files["LOGO"] = logoFile(packageTitle);
    if (!has("COPYRITE")) {
        files["COPYRITE"] = copyriteFile(packageTitle, sectionCount, "laid out with proctor new");
    }
    // Set without asking has(), as are the SECTRES files below: old results would not match the
    // counts of this test.
    files["SECT.NUM"] = kFreshSectNum;
    for (int s = 1; s <= sectionCount; ++s) {
        // The extension is a single digit, so section 10 becomes 0, as in NOTICE.0.
        const std::string digit(1, static_cast<char>('0' + s % 10));
        if (!has("NOTICE." + digit)) {
            // PARMS.TXT may count more sections than there are item files; such a section gets
            // "Section N" for its title and 0 items.
            const SectionFacts facts = sections.count(s) ? sections[s] : SectionFacts{};
            const std::string sectionTitle =
                facts.title.empty() ? "Section " + std::to_string(s) : facts.title;
            files["NOTICE." + digit] =
                noticeFile(packageTitle, s, sectionCount, sectionTitle, facts.items);
        }
        // One line for each category, so it must use the same count that PARMS.TXT holds.
        files["SECTRES." + digit] = freshResultsFile(categoryCount);
    }

    std::error_code ec;
    fs::create_directories(output, ec);
    // The map is walked in name order, which is also the order of both lists in the result.
    for (const auto& [name, content] : files) {
        writeDosFile((fs::path(output) / name).string(), content);
        // A file that the folder has but that is written again, such as PARMS.TXT, goes in neither
        // list.
        if (!has(name)) {
            if (!isResultsFile(name)) done.lacking.push_back(name);
        } else if (isResultsFile(name)) {
            // Gives the name as the folder spells it. Only names in `files` get here, so a SECTIDX
            // or SECTDAT file of the folder is not listed.
            done.unused.push_back(fs::path(present[name]).filename().string());
        }
    }
    return done;
}

}  // namespace itembank
