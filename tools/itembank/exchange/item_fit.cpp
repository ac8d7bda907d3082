// SPDX-License-Identifier: MIT
#include "tools/itembank/exchange/item_fit.h"

#include <algorithm>
#include <map>

#include "common/info_code.h"
#include "common/item_bank.h"
#include "common/item_screen.h"
#include "tools/itembank/shared/screen_text.h"

namespace itembank {

namespace {

using namespace proctor::item_screen;

// Lines 2-6 of the explanation window: the import leaves line 1 empty
// (it lies on the window's frame), and line 7 lies on the frame too.
constexpr size_t kExplanationTextRows = kExplanationRows - 2;
// The stored lines but the closing marker.
constexpr size_t kMostStemRows = proctor::limits::kStemLines - 1;
constexpr size_t kMostChoiceRows = proctor::limits::kChoiceLines - 1;
constexpr const char* kReadThePassage = "Read the passage (press I).";

// Lines are turned into screen text before wrapping, so the count is of the rows as they will be
// shown, not of the source's length. The `lacking` list is thrown away, because only the count
// matters here.
size_t rowsOf(const std::vector<std::string>& lines, size_t width) {
    size_t rows = 0;
    for (const std::string& line : lines) {
        std::vector<std::string> lacking;
        rows += wrapLine(toScreenText(line, lacking), width).size();
    }
    return rows;
}

// Every choice is measured with "A. " in front, whichever letter it has, since one letter takes as
// much room as another. The label is part of the width: a choice that just fills kChoiceWidth
// without it needs another row.
size_t choiceRows(const ImportedItem& item) {
    size_t rows = 0;
    for (const std::string& choice : item.choices) {
        std::vector<std::string> lacking;
        rows +=
            wrapLine("A. " + toScreenText(choice, lacking), static_cast<size_t>(kChoiceWidth), 3)
                .size();
    }
    return rows;
}

// Three limits hold together: the stored lines of the stem, those of the choices, and the shared
// area with one blank row between them. With the 17 rows named in fitItemArea's message, 10 stem
// rows and 6 choice rows just fill the area (10 + 1 + 6), and one more of either is refused.
bool fitsItemArea(size_t stemRows, size_t choices) {
    return stemRows <= kMostStemRows && choices <= kMostChoiceRows &&
           stemRows + 1 + choices <= static_cast<size_t>(kItemAreaRows);
}

// Where the sentences of `line` end: just after their mark (and a closing
// quote or bracket), where a space or the line's end follows.
std::vector<size_t> sentenceEnds(const std::string& line) {
    std::vector<size_t> ends;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '.' && line[i] != '!' && line[i] != '?') continue;
        size_t end = i + 1;
        // In `(Really?) Yes.` the end lies after the bracket, so a cut keeps the pair closed. The
        // check after this loop wants a space or the line's end, so the point in "3.5" ends
        // nothing and "Wait..." ends once, after its last point.
        while (end < line.size() && std::string_view(")]\"'").find(line[end]) != std::string::npos)
            ++end;
        if (end == line.size() || line[end] == ' ') ends.push_back(end);
    }
    return ends;
}

// Only spaces are taken off. A line of nothing but spaces gives an empty string, which the callers
// use as their test for a blank line.
std::string trimmed(std::string text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

// The first sentence's words that fit `rows`, and "...".
std::vector<std::string> cutToWords(const std::string& line, size_t rows) {
    std::string best;
    // Each space, and then the end of the line, is tried as a cut: "one two three" gives "one...",
    // "one two..." and "one two three...". The dots are measured along with the words. The search
    // stops at the first attempt that is too tall, and the result is empty when no attempt fitted.
    for (size_t i = 0; i <= line.size(); ++i) {
        if (i < line.size() && line[i] != ' ') continue;
        const std::string attempt = trimmed(line.substr(0, i)) + "...";
        if (rowsOf({attempt}, static_cast<size_t>(kExplanationWidth)) > rows) break;
        best = attempt;
    }
    if (best.empty()) return {};
    return {best};
}

// The longest opening of `lines` that ends at a sentence's end and fits
// `rows`; when not even the first sentence fits, its words that do.
std::vector<std::string> cutToSentences(const std::vector<std::string>& lines, size_t rows) {
    std::vector<std::string> best;
    for (size_t l = 0; l < lines.size(); ++l) {
        std::vector<size_t> ends = sentenceEnds(lines[l]);
        // A whole line ends what it says.
        if (ends.empty() || ends.back() != lines[l].size()) ends.push_back(lines[l].size());
        // The candidates only grow: all lines before this one, then this line up to each sentence
        // end in turn. The last one that fitted stays in `best`, so the first that is too tall
        // ends the search.
        for (size_t end : ends) {
            std::vector<std::string> candidate(lines.begin(), lines.begin() + static_cast<long>(l));
            // Trailing blank lines are dropped before measuring, so an empty row neither counts
            // against the limit nor ends the cut text.
            candidate.push_back(trimmed(lines[l].substr(0, end)));
            while (!candidate.empty() && candidate.back().empty()) candidate.pop_back();
            if (rowsOf(candidate, static_cast<size_t>(kExplanationWidth)) > rows) {
                return best.empty() ? cutToWords(lines.front(), rows) : best;
            }
            best = std::move(candidate);
        }
    }
    return best;
}

const char kLetters[] = "ABCDE";

void cutExplanations(ImportedItem& item, ImportLog& log) {
    for (size_t c = 0; c < item.explanations.size(); ++c) {
        std::vector<std::string>& lines = item.explanations[c];
        if (rowsOf(lines, static_cast<size_t>(kExplanationWidth)) <= kExplanationTextRows) continue;
        lines = cutToSentences(lines, kExplanationTextRows);
        // Explanation 0 is named A, 1 is B and so on. The bound at 4 keeps a later index on E
        // instead of reading past the letters.
        log.warn(item.origin, std::string("explanation ") + kLetters[std::min<size_t>(c, 4)] +
                                  " is longer than its window: cut after the last sentence that "
                                  "fits (" +
                                  std::to_string(kExplanationTextRows) + " lines)");
    }
}

// The stem's question and what comes before it: the question is its last
// sentence that asks (ends with "?") and what follows it, or without one
// its last sentence.
struct SplitStem {
    std::vector<std::string> opening;
    std::vector<std::string> question;
};

SplitStem splitStem(const std::vector<std::string>& stem) {
    SplitStem split;
    size_t line = stem.size();
    size_t start = 0;
    bool found = false;
    // Lines are searched from the last to the first, but the sentences within a line from left to
    // right without stopping, so the last one that asks wins. In "Ann has 3 apples. How many?
    // Round up." the ends are 17, 27 and 37; the "?" at 26 sets `start` to 17, and "Round up."
    // stays with the question.
    for (size_t l = stem.size(); l-- > 0 && !found;) {
        size_t before = 0;
        for (size_t end : sentenceEnds(stem[l])) {
            // When no "?" is left, find gives npos, which is larger than any `end`, so the test
            // fails as it should.
            if (stem[l].find('?', before) < end) {
                line = l;
                start = before;
                found = true;
            }
            before = end;
        }
    }
    // Nothing asks, so the last line that is not blank is taken. A stem of blank lines only
    // returns both parts empty, and fitItemArea then refuses it for want of an opening.
    if (!found) {
        while (line > 0 && trimmed(stem[line - 1]).empty()) --line;
        if (line == 0) return split;
        --line;
        for (size_t end : sentenceEnds(stem[line])) {
            // An end with nothing after it does not count: "One. Two." has ends at 4 and 9, and
            // `start` stays at 4, which makes "Two." the question.
            if (!trimmed(stem[line].substr(end)).empty()) start = end;
        }
    }
    split.opening.assign(stem.begin(), stem.begin() + static_cast<long>(line));
    if (!trimmed(stem[line].substr(0, start)).empty()) {
        split.opening.push_back(trimmed(stem[line].substr(0, start)));
    }
    split.question.push_back(trimmed(stem[line].substr(start)));
    split.question.insert(split.question.end(), stem.begin() + static_cast<long>(line) + 1,
                          stem.end());
    while (!split.question.empty() && trimmed(split.question.back()).empty()) {
        split.question.pop_back();
    }
    // fitItemArea tests `opening.empty()`, so an opening of blank lines has to become an empty
    // one.
    while (!split.opening.empty() && trimmed(split.opening.back()).empty())
        split.opening.pop_back();
    return split;
}

// Why the item cannot be shown, or empty once it fits (with its stem's
// opening moved to a passage of its own when that is what it took).
std::string fitItemArea(ImportedItem& item, ImportLog& log, size_t& passagesLeft) {
    const size_t choices = choiceRows(item);
    const std::string room = "rows 4-20 hold the stem, a blank row and the choices: 17";
    // One row is the least a stem can take. If the choices do not fit beside that, moving the
    // stem's opening away cannot help.
    if (!fitsItemArea(1, choices)) {
        return "too long for the item screen (the choices take " + std::to_string(choices) +
               " rows; " + room + ")";
    }
    const size_t stemRows = rowsOf(item.stem, static_cast<size_t>(kItemAreaWidth));
    if (fitsItemArea(stemRows, choices)) return {};
    const std::string taken = "the stem takes " + std::to_string(stemRows) +
                              " rows and the choices " + std::to_string(choices) + "; " + room;
    // An item has a single materialId, so a passage made from its stem would displace the material
    // it already refers to.
    if (!item.materialId.empty()) {
        return "too long for the item screen (" + taken +
               ", and the item's info window shows its own material)";
    }
    SplitStem split = splitStem(item.stem);
    // The new stem is measured with this pointer line in it, since the line takes a row of the
    // item area too.
    std::vector<std::string> stem = {kReadThePassage};
    stem.insert(stem.end(), split.question.begin(), split.question.end());
    if (split.opening.empty() ||
        !fitsItemArea(rowsOf(stem, static_cast<size_t>(kItemAreaWidth)), choices)) {
        return "too long for the item screen (" + taken +
               ", and its question sentence alone does not fit)";
    }
    // The opening is wrapped again at the info window's width; its rows in the item area say
    // nothing about its rows there.
    if (rowsOf(split.opening, static_cast<size_t>(kMaterialColumns)) >
        static_cast<size_t>(kMostMaterialLines)) {
        return "too long for the item screen (" + taken + ", and for the info window's 200 lines)";
    }
    if (passagesLeft == 0) {
        return "too long for the item screen (" + taken +
               ", and the passage numbers, 1-199, are all taken)";
    }
    // Every refusal comes before this point, so a skipped item uses up no passage number and
    // leaves no material in the log.
    --passagesLeft;
    ImportedMaterial passage;
    passage.id = "stem of " + item.origin;
    passage.kind = MaterialKind::Passage;
    passage.lines = std::move(split.opening);
    log.materials.push_back(std::move(passage));
    // `passage` has been moved from, so the id is read back from the log's copy.
    item.materialId = log.materials.back().id;
    item.stem = std::move(stem);
    log.warn(item.origin,
             "the stem is too long for the item screen: its opening is the item's passage "
             "(press I), the question stays");
    return {};
}

}  // namespace

void fitItems(ImportLog& log) {
    // Material that even paging cannot show.
    std::map<std::string, size_t> tooLong;
    // This runs before any stem is split, so it covers the imported material only; fitItemArea
    // measures the passages it adds itself.
    for (const ImportedMaterial& material : log.materials) {
        const size_t rows = rowsOf(material.lines, static_cast<size_t>(kMaterialColumns));
        if (rows > static_cast<size_t>(kMostMaterialLines)) tooLong[material.id] = rows;
    }
    constexpr size_t kPassageNumbers = proctor::info_code::kPassages.last;
    const size_t passages = static_cast<size_t>(
        std::count_if(log.materials.begin(), log.materials.end(),
                      [](const ImportedMaterial& m) { return m.kind == MaterialKind::Passage; }));
    // The subtraction is unsigned and would wrap to a huge number if the bank already had more
    // passages than numbers, hence the comparison first.
    size_t passagesLeft = passages < kPassageNumbers ? kPassageNumbers - passages : 0;
    std::vector<ImportedItem> kept;
    for (ImportedItem& item : log.items) {
        if (const auto at = tooLong.find(item.materialId); at != tooLong.end()) {
            log.skip(item.origin, "material too long for the info window (" +
                                      std::to_string(at->second) +
                                      " lines; it shows at most 200, 20 a page)");
            continue;
        }
        const std::string why = fitItemArea(item, log, passagesLeft);
        if (!why.empty()) {
            log.skip(item.origin, why);
            continue;
        }
        // Explanations are cut only for an item that stays, so a skipped one gets no warning about
        // them.
        cutExplanations(item, log);
        kept.push_back(std::move(item));
    }
    log.items = std::move(kept);
}

}  // namespace itembank
