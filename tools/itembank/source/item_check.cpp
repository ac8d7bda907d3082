// SPDX-License-Identifier: MIT
#include "tools/itembank/source/item_check.h"

#include <filesystem>
#include <map>
#include <optional>

#include "common/info_code.h"
#include "common/item_bank.h"
#include "common/item_screen.h"
#include "common/section_format.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/screen.h"
#include "tools/itembank/shared/cp437_text.h"

namespace itembank {

namespace {

// The item screen as the engine draws it.
using namespace proctor::item_screen;
// The row of an explanation's first line, from which the frame warning works out the row it names.
constexpr int kExplanationTop = kMessageWindow.top;
// The stored lines but the closing marker.
constexpr int kListLines = proctor::limits::kStemLines - 1;
// kListLines is taken from the stem's limit but is used for the choices too, so the two limits
// must stay equal. The messages below have their numbers written out and must be changed along
// with the constants.
static_assert(proctor::limits::kChoiceLines == proctor::limits::kStemLines);
constexpr int kTitleColumn = kSectionTitleColumn;
constexpr int kInfoLabelColumn = kInfoKind.column;
constexpr int kScreenColumns = proctor::Screen::kColumns;
constexpr unsigned char kCursorLeft = 29;
// The position of a letter here plus 1 is the choice number used throughout.
constexpr std::string_view kLetters = "ABCDE";

// `choice` counts from 1 and must be 1 to 5; 0 would index outside kLetters.
std::string letter(int choice) {
    return std::string(1, kLetters[static_cast<size_t>(choice - 1)]);
}

std::string plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The columns a line takes on screen: a source (UTF-8) line counts its
// characters, a DOS line (CP437, never valid UTF-8 once it holds a byte from
// 128 up in practice) its bytes.
size_t shownWidth(std::string_view line) {
    size_t characters = 0;
    for (size_t i = 0; i < line.size(); ++characters) {
        size_t length = 1;
        // One sequence that does not decode makes the whole line count as CP437: "café" is 4
        // columns either way, from 5 bytes of UTF-8 or 4 of CP437.
        if (proctor::decodeUtf8One(line.substr(i), &length) == 0xFFFD) return line.size();
        i += length;
    }
    return characters;
}

// The file the engine opens for `name` in `dir`, when it is a file.
std::optional<std::string> findFileWithoutCase(const std::string& dir, const std::string& name) {
    const std::string path = proctor::pathWithoutCase(dir, name);
    std::error_code ec;
    // With the error code, a path that cannot be examined counts as no file instead of throwing.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    return path;
}

// Checks one section against what the engine will show of it: the title first, then each item in
// turn, with every finding going to `diagnostics_`. It keeps references to the section, options
// and diagnostics, which must outlive it. The blank screen and the material files are kept between
// items, so a checker serves one section with one set of options.
class SectionChecker {
  public:
    SectionChecker(const SectionSource& section, const CheckOptions& options,
                   Diagnostics& diagnostics)
        : section_(section), options_(options), diagnostics_(diagnostics) {}

    void run() {
        checkTitle();
        for (size_t i = 0; i < section_.items.size(); ++i) {
            // Equality, not "more than", so the error comes once, at the 46th item; the items
            // after it are still checked.
            if (static_cast<int>(i) == proctor::limits::kItems) {
                error(section_.items[i].line, "more than 45 items in a section");
            }
            checkItem(section_.items[i]);
        }
    }

  private:
    void error(int line, std::string message) {
        diagnostics_.error(section_.file, line, std::move(message));
    }
    void warning(int line, std::string message, std::string kind = {}) {
        diagnostics_.warning(section_.file, line, std::move(message), std::move(kind));
    }

    void checkTitle() {
        // Without a title line or a section number there is nothing to place on the screen.
        if (section_.titleLine == 0 || section_.section == 0) return;
        // When the number of sections is not known, the section's own number stands for it, since
        // the total is at least that.
        const int count = options_.sectionCount > 0 ? options_.sectionCount : section_.section;
        const std::string lead =
            proctor::numberForm(section_.section) + "/" + proctor::numberForm(count) + " - ";
        // The title follows the "section/count - " lead, so a longer lead leaves it less room.
        // Starting at column 20, it has 35 columns before the label at 55 and 61 up to column 80:
        // 36 to 61 characters give a warning, 62 an error.
        const int start = kTitleColumn + static_cast<int>(lead.size());
        const int room = kInfoLabelColumn - start;
        // One byte is one column here, as the parsed title is CP437.
        const int width = static_cast<int>(section_.title.size());
        // Past column 80 the title goes on in row 3, through the frame.
        if (start + width - 1 > kScreenColumns) {
            error(section_.titleLine,
                  "title is " + std::to_string(width) + " characters; from column " +
                      std::to_string(start) + " it runs past column 80 into row 3 (at most " +
                      std::to_string(kScreenColumns - start + 1) + "; " + std::to_string(room) +
                      " show before the info label at column 55)");
        } else if (width > room) {
            warning(section_.titleLine, "title is " + std::to_string(section_.title.size()) +
                                            " characters; from column " + std::to_string(start) +
                                            " only " + std::to_string(room) +
                                            " show before the info label at column 55");
        }
    }

    // Checks the lines of a stem, of the choices or of one explanation. `width` and `marker`
    // belong to that kind of block, and `what` must not be empty because its first letter chooses
    // the article. The tests do not exclude each other: one line can get several errors.
    void checkLines(const SourceBlock& block, int width, const char* what, const char* blockName,
                    std::string_view marker) {
        for (size_t j = 0; j < block.lines.size(); ++j) {
            const std::string& line = block.lines[j];
            // `lines` and `sourceLines` run side by side: the same index gives a line and its
            // place in the source file.
            const int at = block.sourceLines[j];
            if (static_cast<int>(line.size()) > width) {
                error(at, std::string(what) + " line is " + std::to_string(line.size()) +
                              " characters wide; at most " + std::to_string(width) + " show");
            }
            // The stored list ends at its marker, so a line equal to the marker would be read as
            // the end and the lines after it lost.
            if (line == marker) {
                const bool vowel =
                    std::string_view("aeiou").find(what[0]) != std::string_view::npos;
                error(at, (vowel ? "an " : "a ") + std::string(what) + " line \"" +
                              std::string(marker) + "\" would end the " + blockName + " early");
            }
            if (line.find(static_cast<char>(kCursorLeft)) != std::string::npos) {
                error(at,
                      "character \xE2\x86\x94 (code 29) moves the cursor left instead of showing");
            }
        }
    }

    // Checks the blocks' lines and sizes first, because the choice search draws the item and needs
    // it to fit rows 4-20. The number of choices found there then decides which explanations are
    // missed.
    void checkItem(const SourceItem& item) {
        const int stemLines = static_cast<int>(item.stem.lines.size());
        const int choiceLines = static_cast<int>(item.choices.lines.size());
        checkLines(item.stem, kItemAreaWidth, "stem", "stem", proctor::kStemEnd);
        checkLines(item.choices, kChoiceWidth, "choice", "choices", proctor::kChoicesEnd);
        if (stemLines > kListLines) {
            error(item.stem.headerLine,
                  "stem has " + std::to_string(stemLines) + " lines; an item holds at most 14");
        }
        if (choiceLines > kListLines) {
            error(item.choices.headerLine, "choices have " + std::to_string(choiceLines) +
                                               " lines; an item holds at most 14");
        }
        // The 1 is the blank row between stem and choices: 10 stem lines and 6 choice lines take
        // 17 rows and fit, a seventh choice line makes 18.
        const int rows = stemLines + 1 + choiceLines;
        const bool fits = rows <= kItemAreaRows;
        if (!fits) {
            error(item.line, "stem (" + plural(stemLines, "line", "lines") +
                                 "), a blank row and choices (" +
                                 plural(choiceLines, "line", "lines") + ") take " +
                                 std::to_string(rows) + " rows; rows 4-20 hold 17");
        }
        // Stays 0 when the item is not drawn; the warnings about missing explanations are then
        // left out, as the choices are not known.
        int found = 0;
        if (fits) {
            try {
                // A failure to draw is caught here, so that the explanations, category and
                // material of the item are still checked.
                found = checkChoiceLetters(item);
            } catch (const proctor::Failure& failure) {
                // Only a shell that does not fit the screen gets here.
                error(item.line, std::string("the item screen cannot be drawn: ") + failure.what());
            }
        }
        // Explanations are indexed by choice number, from 1.
        for (int c = 1; c <= proctor::limits::kChoices; ++c) {
            const SourceBlock& explanation = item.explanations[c];
            checkLines(explanation, kExplanationWidth, "explanation", "explanation",
                       proctor::kExplanationEnd);
            if (static_cast<int>(explanation.lines.size()) > kExplanationRows) {
                error(explanation.headerLine, "explanation " + letter(c) + " has " +
                                                  std::to_string(explanation.lines.size()) +
                                                  " lines; the window shows 7");
            }
            // The message window spans rows 15-21 with its frame: lines 1
            // and 7 are written over the frame's top and bottom rows.
            for (size_t j : {size_t{0}, size_t{kExplanationRows - 1}}) {
                if (j < explanation.lines.size() && !explanation.lines[j].empty()) {
                    warning(explanation.sourceLines[j],
                            "explanation " + letter(c) + " line " + std::to_string(j + 1) +
                                " is written over the message window's frame (row " +
                                std::to_string(kExplanationTop + static_cast<int>(j)) +
                                "); leave it empty");
                }
            }
            if (fits && c <= found && explanation.lines.empty()) {
                // An explanation without a header line in the source is reported at the item's own
                // line.
                warning(explanation.headerLine ? explanation.headerLine : item.line,
                        "choice " + letter(c) + " has no explanation",
                        "choices have no explanation (Tutor mode shows an empty window there)");
            }
        }
        if (item.categoryLine != 0 &&
            (item.category < 0 || item.category > options_.categoryCount)) {
            std::string from = options_.categoryCountFrom.empty()
                                   ? std::string("the most a test can have")
                                   : "the category count of " + options_.categoryCountFrom;
            error(item.categoryLine, "category " + std::to_string(item.category) +
                                         " is outside 0-" + std::to_string(options_.categoryCount) +
                                         " (" + from + ")");
        }
        checkMaterial(item);
    }

    // Draws the item as the engine does and finds its choices the way the
    // engine finds them; returns how many it finds.
    // The item screen before the item is written on it: the same for every
    // item of the section, so drawn once.
    struct BlankItemScreen {
        proctor::Screen screen;
        // Used only to word the messages about a letter found in the wrong place.
        std::map<int, std::string> owner;  // what the engine wrote on a row
    };

    // The order of drawing matters: the shell goes first, and the header, key help and item area
    // are written over it. What is left of the shell in the choice column can still be taken for a
    // choice letter, which is why it is drawn at all.
    BlankItemScreen drawBlankItemScreen() const {
        BlankItemScreen blank;
        proctor::Screen& screen = blank.screen;
        for (size_t k = 0; k < options_.shellLines.size() && k < 25; ++k) {
            screen.moveCursor(static_cast<int>(k) + 1, 1);
            screen.writeText(options_.shellLines[k]);
            blank.owner[static_cast<int>(k) + 1] = "the test shell";
        }
        screen.moveCursor(1, 1);
        screen.moveCursor(2, 4);
        screen.writeText("TEST #");
        blank.owner[2] = "the header row";
        // Every key-help line has a space at column 6.
        screen.moveCursor(23, 2);
        // 73 spaces from column 2 clear columns 2 to 74, and with them whatever the shell had at
        // column 6.
        screen.writeText(std::string(73, ' '));
        for (int r = kItemAreaTop; r <= kItemAreaBottom; ++r) {
            screen.moveCursor(r, kStemColumn);
            screen.writeLine(std::string(kItemAreaWidth, ' '));
            // The row has been blanked, so a letter found there must not be put down to the shell.
            blank.owner.erase(r);
        }
        return blank;
    }

    // Keeps two sets of rows: `intended`, where the author's choice lines begin, and `rows`, where
    // the engine's search ends up. Where they differ, some other text on the screen has caught the
    // search. The item must fit rows 4-20, which checkItem makes sure of.
    int checkChoiceLetters(const SourceItem& item) {
        // A shell that does not fit throws here for every item, as drawing
        // it each time would.
        if (!blank_) blank_ = drawBlankItemScreen();
        // Works on copies, so that the text of one item does not stay on the screen of the next.
        proctor::Screen screen = blank_->screen;
        std::map<int, std::string> owner = blank_->owner;
        const int stemLines = static_cast<int>(item.stem.lines.size());
        for (int j = 1; j <= stemLines; ++j) {
            screen.moveCursor(3 + j, kStemColumn);
            screen.writeLine(item.stem.lines[static_cast<size_t>(j - 1)]);
            owner[3 + j] = "stem line " + std::to_string(j);
        }
        std::array<int, 6> intended{};  // the row of the first line starting with each letter
        const int choiceLines = static_cast<int>(item.choices.lines.size());
        for (int j = 1; j <= choiceLines; ++j) {
            const std::string& line = item.choices.lines[static_cast<size_t>(j - 1)];
            // With 3 stem lines on rows 4-6, row 7 stays blank and the first choice line goes on
            // row 8.
            const int row = stemLines + 4 + j;
            screen.moveCursor(row, kChoiceColumn);
            screen.writeLine(line);
            owner[row] = "choice line " + std::to_string(j);
            const size_t l = line.empty() ? std::string::npos : kLetters.find(line[0]);
            // Only the first line with a letter counts, so a later line that happens to begin with
            // the same capital does not replace it. 0 means that no line starts with the letter.
            if (l != std::string::npos && intended[l + 1] == 0) intended[l + 1] = row;
        }

        // The engine's search: each letter downwards from the row of the
        // one before, over rows 2-24.
        std::array<int, 6> rows{};
        int found = 5;
        // `r` is not set back between letters, so a choice that stands above the one before it is
        // not found.
        int r = 2;
        for (int k = 1; k <= 5; ++k) {
            const auto l = static_cast<uint8_t>(kLetters[static_cast<size_t>(k - 1)]);
            while (r < 25 && screen.charAt(r, kChoiceColumn) != l) ++r;
            // The rows ran out, so the letters before this one are all there are: with A on row 8,
            // B on row 9 and no C, `found` becomes 2.
            if (r == 25) {
                found = k - 1;
                break;
            }
            rows[k] = r;
            // A letter without a "." still counts as found, but the search for the next letter
            // starts one row lower. The error is given only on the author's own line; on another
            // row the mismatch below is reported instead.
            if (screen.charAt(r, kChoiceColumn + 1) != '.') {
                if (intended[k] == r) {
                    error(sourceLineOfRow(item, r),
                          "choice " + letter(k) + " has no \".\" after its letter");
                }
                // Stepping past row 24 ends the search, and the letter just seen there is not
                // counted.
                if (++r == 25) {
                    found = k - 1;
                    break;
                }
            }
        }

        const int where = item.choices.headerLine ? item.choices.headerLine : item.line;
        for (int k = 1; k <= found; ++k) {
            if (rows[k] == intended[k]) continue;
            const std::string what = owner.count(rows[k]) ? owner[rows[k]] : "a blank row";
            // Rows outside the item area come from the shell or header and have no source line, so
            // the choices' header is named instead.
            const int at = rows[k] >= kItemAreaTop && rows[k] <= kItemAreaBottom
                               ? sourceLineOfRow(item, rows[k])
                               : where;
            error(at, "choice " + letter(k) + " would be found on row " + std::to_string(rows[k]) +
                          " (" + what + ", column 6)" +
                          (intended[k] ? " instead of its choice line"
                                       : "; no choice line starts with " + letter(k)));
        }
        // Fewer than five choices are no error in themselves. Lines for A, B and D are: the search
        // stops at C, and the D line is never offered.
        bool later = false;
        for (int k = found + 1; k <= 5; ++k) later = later || intended[k] != 0;
        if (found < 5 && later) {
            error(where, "choice " + letter(found + 1) +
                             " is not found at column 6 below the one before it, so no choice"
                             " from " +
                             letter(found + 1) + " on is offered");
        }
        if (found < 2) {
            error(where, "the engine finds " + plural(found, "choice", "choices") +
                             "; every item needs at least \"A.\" and \"B.\" lines" +
                             choiceLetterHint(item));
        }
        // The key must be one of the choices that the search found, not just a letter that has a
        // line.
        if (item.keyLine != 0 && item.answerKey > found) {
            error(item.keyLine,
                  "key " + letter(item.answerKey) + " is outside the choices found" +
                      (found ? " (A-" + letter(found) + ")" : std::string(" (none)")));
        }
        return found;
    }

    // Why choice lines that look right to their author are not found: a
    // space before the letter, or a small letter.
    static std::string choiceLetterHint(const SourceItem& item) {
        // Gives the first line that explains the trouble. " B. Paris" gets the hint about the
        // space; " b. Paris" gets the one about the small letter, since "b" is not in kLetters.
        for (size_t j = 0; j < item.choices.lines.size(); ++j) {
            const std::string& line = item.choices.lines[j];
            const size_t first = line.find_first_not_of(' ');
            // The length is tested before the next character is read; a line whose first character
            // is not followed by "." is not taken for a choice.
            if (first == std::string::npos || first + 1 >= line.size() || line[first + 1] != '.') {
                continue;
            }
            const char c = line[first];
            const std::string at = "line " + std::to_string(item.choices.sourceLines[j]);
            if (first > 0 && kLetters.find(c) != std::string::npos) {
                return " (" + at + " starts with a space; a choice line starts with its letter)";
            }
            if (c >= 'a' && c <= 'e') {
                return " (" + at + " starts with \"" + line.substr(first, 2) +
                       "\"; choice letters are capitals)";
            }
        }
        return {};
    }

    int sourceLineOfRow(const SourceItem& item, int row) const {
        const int stemLines = static_cast<int>(item.stem.lines.size());
        const int j = row - 3;
        if (j >= 1 && j <= stemLines) return item.stem.sourceLines[static_cast<size_t>(j - 1)];
        const int c = row - stemLines - 4;
        if (c >= 1 && c <= static_cast<int>(item.choices.lines.size())) {
            return item.choices.sourceLines[static_cast<size_t>(c - 1)];
        }
        return item.line;
    }

    // The lines of an FP. file, nothing when no folder has it; read once a
    // section however many items show it.
    const std::optional<std::vector<std::string>>& materialLines(const std::string& name) {
        // A file that was not found is remembered too, so the folders are searched once for each
        // name. The reference returned stays good as more names are added, because std::map does
        // not move its entries.
        if (const auto known = materials_.find(name); known != materials_.end()) {
            return known->second;
        }
        std::optional<std::string> path;
        // The first folder that has the file wins, so the order of materialDirs matters.
        for (const std::string& dir : options_.materialDirs) {
            if ((path = findFileWithoutCase(dir, name))) break;
        }
        std::optional<std::vector<std::string>> lines;
        if (path) lines = readTextLines(readWholeFile(*path));
        return materials_.emplace(name, std::move(lines)).first->second;
    }

    void checkMaterial(const SourceItem& item) {
        if (item.infoLine == 0 || item.infoCode == 0) return;
        if (item.infoCode < 0) {
            error(item.infoLine, "info code " + std::to_string(item.infoCode) +
                                     " is negative (0 for none, else an FP. file number)");
            return;
        }
        const std::string name = proctor::info_code::fileName(item.infoCode);
        const std::optional<std::vector<std::string>>& material = materialLines(name);
        if (!material) {
            std::string places;
            for (const std::string& dir : options_.materialDirs) {
                places += (places.empty() ? "" : ", ") + dir;
            }
            error(item.infoLine, name + " is missing (looked in " + places + ")");
            return;
        }
        const std::vector<std::string>& lines = *material;
        if (static_cast<int>(lines.size()) > kMostMaterialLines) {
            // Errors about the material are reported at the item's info line, so each item that
            // uses a faulty file gets its own.
            error(item.infoLine, name + " has " + std::to_string(lines.size()) +
                                     " lines; the info window shows at most 200, 20 a page");
        }
        for (size_t k = 0; k < lines.size(); ++k) {
            const size_t width = shownWidth(lines[k]);
            if (width > static_cast<size_t>(kMaterialColumns)) {
                error(item.infoLine, name + " line " + std::to_string(k + 1) + " is " +
                                         std::to_string(width) +
                                         " characters wide; the info window shows 76 (columns "
                                         "3-78)");
                // One wide line is enough: the rest of the file would only repeat the error.
                break;
            }
        }
    }

    const SectionSource& section_;
    const CheckOptions& options_;
    // Filled by the first item that is drawn; it stays empty while drawing fails.
    std::optional<BlankItemScreen> blank_;
    // By file name; an entry without lines means the file was looked for and not found.
    std::map<std::string, std::optional<std::vector<std::string>>> materials_;
    Diagnostics& diagnostics_;
};

}  // namespace

void checkSection(const SectionSource& section, const CheckOptions& options,
                  Diagnostics& diagnostics) {
    // The checker lives only for this statement, so nothing it keeps passes from one section to
    // the next.
    SectionChecker(section, options, diagnostics).run();
}

}  // namespace itembank
