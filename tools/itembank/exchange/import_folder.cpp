// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/import_folder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>

#include "common/info_code.h"
#include "common/item_bank.h"
#include "common/item_screen.h"
#include "common/screen_layout.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "tools/itembank/exchange/section_plan.h"
#include "tools/itembank/shared/screen_text.h"
#include "tools/itembank/source/folder_templates.h"
#include "tools/itembank/source/item_source.h"

namespace itembank {

namespace {

namespace fs = std::filesystem;

// Wrapped to the widths that check measures against.
constexpr size_t kStemWidth = proctor::item_screen::kItemAreaWidth;
constexpr size_t kChoiceWidth = proctor::item_screen::kChoiceWidth;
constexpr size_t kExplanationWidth = proctor::item_screen::kExplanationWidth;
constexpr size_t kMaterialWidth = proctor::item_screen::kMaterialColumns;
// Only the names listed in PARMS.TXT are cut to this; the titles on the item screen get their room
// worked out section by section.
constexpr size_t kSectionNameWidth = 10;
constexpr size_t kMenuTitleRoom = 78;

// Turns UTF-8 text into code page 437 and keeps account of what changed on the way. A character
// with no form is warned about at once, but letters put in a nearest form wait in replacedByFile
// until reportReplaced, so that a file full of them gives one warning. One instance has to serve
// the whole import, or that merging by file is lost.
struct Converter {
    Diagnostics& diagnostics;
    // By input file, in the order first met: the letters written in their
    // nearest form, each once.
    std::vector<std::pair<std::string, std::vector<std::string>>> replacedByFile;

    std::string cp437(const std::string& utf8, const std::string& origin) {
        std::vector<std::string> lacking, replaced;
        std::string bytes = toScreenText(utf8, lacking, replaced);
        for (const std::string& what : lacking) {
            diagnostics.warning(
                origin, 0, "character " + what + " has no form in code page 437: written as ?");
        }
        // The file is the part of the origin before its first colon: "unit.gift:12" and
        // "unit.gift:40" both gather under "unit.gift". Without a colon, find gives npos and the
        // whole origin is the key.
        if (!replaced.empty()) noteReplaced(origin.substr(0, origin.find(':')), replaced);
        return bytes;
    }
    void noteReplaced(const std::string& file, const std::vector<std::string>& replaced) {
        auto at = std::find_if(replacedByFile.begin(), replacedByFile.end(),
                               [&](const auto& entry) { return entry.first == file; });
        // The iterator is taken anew from insert, since growing the vector may move its entries
        // and leave the old one dangling.
        if (at == replacedByFile.end()) at = replacedByFile.insert(at, {file, {}});
        for (const std::string& one : replaced) {
            if (std::find(at->second.begin(), at->second.end(), one) == at->second.end()) {
                at->second.push_back(one);
            }
        }
    }
    // One line a file, once everything is converted.
    void reportReplaced() {
        for (const auto& [file, letters] : replacedByFile) {
            std::string list;
            for (const std::string& one : letters) list += (list.empty() ? "" : ", ") + one;
            diagnostics.warning(
                file, 0, "letters code page 437 lacks are written in their nearest form: " + list);
        }
        // Emptied so that a second call does not repeat the same warnings.
        replacedByFile.clear();
    }
};

// Each line is wrapped on its own and never joined with the next, so the line breaks of the source
// survive.
std::vector<std::string> wrapAll(const std::vector<std::string>& lines, size_t width) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        for (std::string& part : wrapLine(line, width)) out.push_back(std::move(part));
    }
    return out;
}

// Builds the record of one item in code page 437. Text is converted before it is wrapped, because
// in that code page a character is one byte and widths can be counted in bytes; wrapping UTF-8
// would count an accented letter twice. `number` counts from 1 within the section, and 0 as
// category or info code stands for none.
proctor::ItemRecord layOut(const ImportedItem& item, int number, int category, int infoCode,
                           Converter& convert) {
    static const char kLetters[] = "ABCDE";
    proctor::ItemRecord record;
    record.storedNumber = number;
    // The imported key is an index from 0, the record's counts from 1: key 2, the choice C, is
    // stored as 3.
    record.answerKey = item.key + 1;
    record.category = category;
    record.infoCode = infoCode;
    std::vector<std::string> stem;
    for (const std::string& line : item.stem) stem.push_back(convert.cp437(line, item.origin));
    record.stem = wrapAll(stem, kStemWidth);
    // The bound of 5 keeps the index within the letters A to E.
    for (size_t c = 0; c < item.choices.size() && c < 5; ++c) {
        // The letter goes in front before wrapping, so that it counts towards the width of the
        // first line.
        const std::string text =
            std::string(1, kLetters[c]) + ". " + convert.cp437(item.choices[c], item.origin);
        for (std::string& line : wrapLine(text, kChoiceWidth, 3)) {
            record.choiceBlock.push_back(std::move(line));
        }
        std::vector<std::string> explanation;
        // An item may carry fewer explanations than choices; a choice without one gets an empty
        // list.
        if (c < item.explanations.size()) {
            for (const std::string& line : item.explanations[c]) {
                explanation.push_back(convert.cp437(line, item.origin));
            }
        }
        explanation = wrapAll(explanation, kExplanationWidth);
        // Line 1 of an explanation lies on the window's frame.
        if (!explanation.empty()) explanation.insert(explanation.begin(), "");
        // Slots are numbered like answerKey, so the explanation of A is in slot 1 and this loop
        // leaves slot 0 alone.
        record.explanations[c + 1] = std::move(explanation);
    }
    return record;
}

void writeUtf8(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing comes before the check because buffered text may reach the disk only then, and a
    // full disk would otherwise go unnoticed. A failed open also leaves the stream in a failed
    // state, so this one check covers opening, writing and closing.
    out.close();
    if (!out) throw std::runtime_error(path + ": cannot write");
}

std::string utf8Line(const std::string& cp437) {
    return proctor::cp437ToUtf8(cp437);
}

std::string fileStem(const std::string& origin) {
    const std::string file = origin.substr(0, origin.find(':'));
    return fs::path(file).stem().string();
}

// A title or name (CP437) cut to the columns its place on the screen has,
// with a warning naming where it came from.
std::string cutToFit(const std::string& cp437, size_t room, const std::string& origin,
                     const std::string& what, const std::string& place, Diagnostics& diagnostics) {
    // Bytes are compared with columns, which holds only for text in code page 437; callers convert
    // first and turn the result back into UTF-8 afterwards.
    if (cp437.size() <= room) return cp437;
    std::string cut = cp437.substr(0, room);
    // At a word's end when one is not far back.
    if (const size_t space = cut.rfind(' ');
        cp437[room] != ' ' && space != std::string::npos && space >= room / 2) {
        // With room 10, "Modern history notes" is first cut to "Modern his"; the space at 6 is not
        // before the middle, so "Modern" remains. "Cell biology basics" has its space at 4, too
        // far back, and stays "Cell biolo".
        cut.resize(space);
    }
    while (!cut.empty() && cut.back() == ' ') cut.pop_back();
    diagnostics.warning(origin, 0,
                        what + " \"" + proctor::cp437ToUtf8(cp437) + "\" is cut to \"" +
                            proctor::cp437ToUtf8(cut) + "\": " + place + " holds " +
                            std::to_string(room) + " characters");
    return cut;
}

std::string fileOf(const std::string& origin) {
    return origin.substr(0, origin.find(':'));
}

// Removes a half-written folder on the way out of a failure.
struct WorkFolder {
    fs::path path;
    bool done = false;
    ~WorkFolder() {
        // The overload with an error code is used because this destructor also runs while an
        // exception is under way, when a second one would end the program.
        std::error_code ec;
        if (!done) fs::remove_all(path, ec);
    }
};

}  // namespace

// Works in two stages. Topics, info codes and sections are settled first, so that an import over
// one of those limits throws before the disk is touched. Then all files are written into a work
// folder beside the target, which is renamed at the very end; a failure in between removes the
// work folder and leaves no partial target.
SourceFolder writeImportedFolder(const ImportLog& log, const ImportLayout& layout,
                                 const std::string& dir, Diagnostics& diagnostics) {
    Converter convert{diagnostics, {}};
    // Topics numbered in order of first use.
    std::vector<std::string> categories;
    std::map<std::string, int> categoryNumber;
    for (const ImportedItem& item : log.items) {
        if (item.category.empty() || categoryNumber.count(item.category)) continue;
        categories.push_back(item.category);
        // Taken after the push, so numbers start at 1 and match the lines of CATNAMES, which is
        // written from the same vector.
        categoryNumber[item.category] = static_cast<int>(categories.size());
        if (categories.size() > proctor::limits::kCategories) {
            throw std::runtime_error(item.origin + ": category \"" + visibleText(item.category) +
                                     "\" is the 46th; a test holds at most 45");
        }
    }
    // Material codes by kind, each kind in its range of codes; hints and
    // tables are numbered from the range's second code.
    namespace info_code = proctor::info_code;
    // Holds only materials that an item uses and the log contains. Other materials get no code and
    // no file, and an item naming an unknown material is laid out with info code 0.
    std::map<std::string, int> infoCode;
    // Both arrays are indexed by the number of the material's kind, so their order must follow
    // that of the enumeration.
    int next[3] = {info_code::kPassages.first, info_code::kHints.first + 1,
                   info_code::kTables.first + 1};
    const int last[3] = {info_code::kPassages.last, info_code::kHints.last,
                         info_code::kTables.last};
    for (const ImportedItem& item : log.items) {
        if (item.materialId.empty() || infoCode.count(item.materialId)) continue;
        const auto material =
            std::find_if(log.materials.begin(), log.materials.end(),
                         [&](const ImportedMaterial& m) { return m.id == item.materialId; });
        if (material == log.materials.end()) continue;
        const int kind = static_cast<int>(material->kind);
        // next is the code about to be given out, so the last code of a range can still be used
        // and only the one after it fails.
        if (next[kind] > last[kind]) {
            throw std::runtime_error(item.origin +
                                     ": more material files of its kind than "
                                     "the info codes allow");
        }
        infoCode[item.materialId] = next[kind]++;
    }
    // Sections hold indices into log.items, not copies, so the log's items must keep their order
    // from here on.
    const std::vector<ItemGroup> sections =
        cutIntoSections(groupItems(log, layout.byCategory), layout.perSection);
    if (static_cast<int>(sections.size()) > kMostSections) {
        throw std::runtime_error(std::to_string(log.items.size()) + " items make " +
                                 std::to_string(sections.size()) +
                                 " sections; a test holds at most 10 (see --per-section)");
    }
    // The folder appears whole or not at all: written beside, then renamed.
    // Files left in it from before would be packed with the new ones.
    fs::path target = fs::path(dir).lexically_normal();
    // A path such as "out/" has an empty last part. Without this step the work folder would be
    // "out/.importing", inside the target instead of beside it.
    if (target.filename().empty()) target = target.parent_path();
    std::error_code ec;
    // An empty directory is accepted as a target; a plain file is refused even when it is empty.
    if (fs::exists(target) && !(fs::is_directory(target) && fs::is_empty(target))) {
        throw std::runtime_error(dir +
                                 ": already there and not empty (import writes a new folder)");
    }
    const fs::path work = target.string() + ".importing";
    // Clears what an interrupted run may have left, so that stale files do not end up in the new
    // folder.
    fs::remove_all(work, ec);
    fs::create_directories(work, ec);
    // Errors of the two calls above are not looked at one by one; what counts is whether the
    // directory exists now.
    if (!fs::is_directory(work)) {
        throw std::runtime_error(work.string() + ": cannot make the directory");
    }
    // Declared only once the folder exists; from here on each exception removes it, until done is
    // set after the rename.
    WorkFolder guard{work};

    SourceFolder folder;
    const auto finalPath = [&](const std::string& name) { return (target / name).string(); };
    const auto path = [&](const std::string& name) { return (work / name).string(); };
    // Writes into the work folder but records the path the file will have after the rename, since
    // the work path is gone by the time the caller reads the list.
    const auto text = [&](const std::string& name, const std::string& content) {
        writeUtf8(path(name), content);
        folder.textFiles.push_back(finalPath(name));
    };
    std::string title = layout.title.empty() ? log.title : layout.title;
    if (title.empty() && !log.items.empty()) title = fileStem(log.items.front().origin);
    const std::string firstFile = log.items.empty() ? "title" : fileOf(log.items.front().origin);
    // Converted, cut, then turned back into UTF-8. The title used in the files below is therefore
    // what the screen can show, with any replaced letters already in it.
    title = utf8Line(cutToFit(convert.cp437(title, "title"), kMenuTitleRoom, firstFile,
                              "the test's title", "the menu's title row", diagnostics));

    std::vector<std::string> sectionTitles;
    for (size_t s = 0; s < sections.size(); ++s) {
        const ItemGroup& section = sections[s];
        const int number = static_cast<int>(s + 1);
        std::string sectionTitle =
            section.title.empty() ? "Section " + std::to_string(number) : section.title;
        sectionTitle = convert.cp437(sectionTitle, "section " + std::to_string(number));
        // Row 2 of the item screen: "N/M - title" up to the info label.
        const std::string lead = proctor::numberForm(number) + "/" +
                                 proctor::numberForm(static_cast<long>(sections.size())) + " - ";
        // The title shares its row with the "N/M - " lead, so the columns the lead takes are
        // subtracted from the space before the info label.
        const size_t titleRoom = static_cast<size_t>(proctor::item_screen::kInfoKind.column -
                                                     proctor::item_screen::kSectionTitleColumn) -
                                 lead.size();
        // Reads the first item of the section for the warning's file, so a section must never be
        // empty.
        sectionTitle =
            cutToFit(sectionTitle, titleRoom, fileOf(log.items[section.items.front()].origin),
                     "section " + std::to_string(number) + "'s title",
                     "the item screen's row 2 before the info label", diagnostics);
        std::vector<proctor::ItemRecord> records;
        // One list is added for each section, at the same position as its file in itemFiles. The
        // reference stays good for this round only, because the next emplace_back may move the
        // lists.
        std::vector<std::string>& origins = folder.itemOrigins.emplace_back();
        int n = 0;
        for (size_t index : section.items) {
            const ImportedItem& item = log.items[index];
            const int category = item.category.empty() ? 0 : categoryNumber[item.category];
            const int info = item.materialId.empty() || !infoCode.count(item.materialId)
                                 ? 0
                                 : infoCode[item.materialId];
            // Numbering starts again at 1 in each section, so the origin of item n is entry n - 1
            // of this section's list.
            records.push_back(layOut(item, ++n, category, info, convert));
            origins.push_back(item.origin);
        }
        const std::string name = "section" + std::to_string(number) + ".items";
        std::string source =
            "# Imported from " +
            utf8Line(convert.cp437(log.items[section.items.front()].origin, "origin")) + "\n";
        source += writeItemSource(number, sectionTitle, records);
        writeUtf8(path(name), source);
        folder.itemFiles.push_back(finalPath(name));
        sectionTitles.push_back(utf8Line(sectionTitle));
    }
    // The map runs in order of id, not of code; the file name comes from the code, so the order of
    // writing does not matter.
    for (const auto& [id, code] : infoCode) {
        const auto material =
            std::find_if(log.materials.begin(), log.materials.end(),
                         [&, &id = id](const ImportedMaterial& m) { return m.id == id; });
        std::vector<std::string> lines;
        // The result of the search is used without a check because an id enters infoCode only
        // after its material was found in the same list.
        for (const std::string& line : material->lines) lines.push_back(convert.cp437(line, id));
        std::string content;
        for (const std::string& line : wrapAll(lines, kMaterialWidth))
            content += utf8Line(line) + "\n";
        text(proctor::info_code::fileName(code), content);
    }

    const int count = static_cast<int>(sections.size());
    std::string parms = "Package title:\n" + title + "\nNumber of sections:\n" +
                        std::to_string(count) + "\nSection names, one per line:\n";
    // These names are UTF-8 again, so they go back to code page 437 for the cut: ten bytes are
    // then ten columns, and no letter is split in the middle.
    for (const std::string& name : sectionTitles) {
        // A section's name stands under its bar in the graph.
        std::string shown =
            proctor::cp437ToUtf8(convert.cp437(name, "section").substr(0, kSectionNameWidth));
        while (!shown.empty() && shown.back() == ' ') shown.pop_back();
        parms += shown + "\n";
    }
    parms += "Number of topic categories (lines of CATNAMES):\n" +
             std::to_string(categories.size()) +
             "\nData path prefix (empty: the current directory):\n\n";
    text("PARMS.TXT", parms);
    std::string catnames;
    // Follows the order in which the topics were numbered; sorting the names here would give items
    // the wrong topic. The search below always finds an item, since every name was taken from one.
    for (const std::string& name : categories) {
        const auto user =
            std::find_if(log.items.begin(), log.items.end(),
                         [&](const ImportedItem& item) { return item.category == name; });
        catnames += utf8Line(cutToFit(convert.cp437(name, "category"),
                                      static_cast<size_t>(proctor::topic_list::kNameRoom),
                                      fileOf(user->origin), "the topic name",
                                      "the reports' list before its percentage", diagnostics)) +
                    "\n";
    }
    text("CATNAMES", catnames);
    text("TITLE", titleFile(title));
    text("MENUDAT", kMenuTemplate);
    text("TSTSHLL.1", kShellTemplate);
    text("LOGO", logoFile(title));
    text("COPYRITE", copyriteFile(title, count, "made from a question bank with itembank import"));
    for (int s = 1; s <= count; ++s) {
        const size_t items = sections[static_cast<size_t>(s - 1)].items.size();
        // The file extension is a single digit, so section 10 becomes "0": NOTICE.0 and SECTRES.0.
        const std::string digit(1, static_cast<char>('0' + s % 10));
        text("NOTICE." + digit, noticeFile(title, s, count, sectionTitles[s - 1], items));
        text("SECTRES." + digit, freshResultsFile(static_cast<int>(categories.size())));
    }
    text("TARGET.TST", kTargetTemplate);
    text("SECT.NUM", kFreshSectNum);
    // Has to come after the last conversion, which is that of the topic names; letters replaced
    // later would not be reported.
    convert.reportReplaced();
    // Only an empty directory can be here, as checked at the start, so a plain remove is enough.
    // The rename sets ec afresh, so its result alone decides success.
    if (fs::exists(target)) fs::remove(target, ec);
    fs::rename(work, target, ec);
    if (ec) throw std::runtime_error(dir + ": cannot write: " + ec.message());
    // Set only after the rename has succeeded; on the throw above, the guard still deletes the
    // work folder.
    guard.done = true;
    return folder;
}

}  // namespace itembank
