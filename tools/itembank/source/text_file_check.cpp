// SPDX-License-Identifier: MIT
#include "tools/itembank/source/text_file_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

#include "common/screen_layout.h"
#include "console/screen.h"

namespace itembank {

namespace {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = proctor::Screen::kColumns;
// A wrap after column 80 on this row scrolls rows 1-24.
constexpr size_t kLastScrollingRow = 24;
// The notice's row that the loading messages and the prompt take.
constexpr size_t kNoticePromptRow = 23;
constexpr int kMaxSections = 10;
constexpr int kMaxCategories = 45;

// A count line as the programs read it: a number field, rounded to a whole
// number. `blank`: the reader would go on to the next line for its number;
// `overflows`: it would leave text of this line for the next line read.
struct CountLine {
    int value = 0;
    bool number = false;
    bool blank = false;
    bool overflows = false;
};

CountLine countOf(const std::string& line) {
    CountLine count;
    size_t i = line.find_first_not_of(' ');
    if (i == std::string::npos) {
        count.blank = true;
        return count;
    }
    const auto digit = [&](size_t k) {
        return k < line.size() && std::isdigit(static_cast<unsigned char>(line[k]));
    };
    const size_t start = i;
    if (line[i] == '-' || line[i] == '+') ++i;
    while (digit(i)) ++i;
    if (i < line.size() && line[i] == '.') {
        ++i;
        while (digit(i)) ++i;
    }
    const std::string text = line.substr(start, i - start);
    count.number = text.find_first_of("0123456789") != std::string::npos;
    // What sticks to the number, or a field that is no number, goes with
    // the field up to its comma.
    if (!count.number || (i < line.size() && line[i] != ' ' && line[i] != ',')) {
        while (i < line.size() && line[i] != ',') ++i;
    }
    while (i < line.size() && line[i] == ' ') ++i;
    // A comma is consumed in place of the line end, which then stays.
    count.overflows = i < line.size();
    if (count.number) {
        const double value = std::nearbyint(std::strtod(text.c_str(), nullptr));
        count.value = static_cast<int>(std::clamp(value, -1000000.0, 1000000.0));
    }
    return count;
}

// Reports what would make every program fail on this count line, or read
// the rest of the group out of step; the count as read, or -1.
int checkCount(const std::vector<std::string>& lines, size_t lineNumber, const char* what, int most,
               const std::string& file, Diagnostics& diagnostics) {
    const CountLine count = countOf(lines[lineNumber - 1]);
    const int at = static_cast<int>(lineNumber);
    const std::string name = what;
    if (count.blank) {
        diagnostics.error(
            file, at,
            "the " + name + " line is empty; every program would read the next line as the count");
        return -1;
    }
    if (count.overflows) {
        diagnostics.error(file, at,
                          "the " + name +
                              " line holds more than a number; every program would read what "
                              "follows it as the next line");
        return -1;
    }
    if (!count.number) {
        diagnostics.warning(file, at,
                            "the " + name + " line holds no number; every program reads 0");
    }
    if (count.value < 0) {
        diagnostics.error(file, at, name + " " + std::to_string(count.value) + " is less than 0");
        return -1;
    }
    if (count.value > most) {
        diagnostics.error(
            file, at,
            name + " " + std::to_string(count.value) + " is more than " + std::to_string(most));
        return -1;
    }
    return count.value;
}

// Every program reads the group of lines again while lines remain after
// the prefix: each group must be whole.
void checkParms(const std::vector<std::string>& lines, const std::string& file,
                Diagnostics& diagnostics) {
    size_t start = 0;
    do {
        const auto line = [&](size_t k) { return start + k; };  // 1-based within the group
        if (line(4) > lines.size()) {
            diagnostics.error(file, static_cast<int>(lines.empty() ? 1 : lines.size()),
                              "the file ends before the section count of the group starting at "
                              "line " +
                                  std::to_string(start + 1) + " (error 62 in every program)");
            return;
        }
        const int sections =
            checkCount(lines, line(4), "section count", kMaxSections, file, diagnostics);
        if (sections < 0) return;
        const size_t end = line(9 + static_cast<size_t>(sections));
        if (end > lines.size()) {
            diagnostics.error(file, static_cast<int>(lines.size()),
                              "the file ends inside the group starting at line " +
                                  std::to_string(start + 1) + "; it needs " +
                                  std::to_string(9 + sections) + " lines " +
                                  (start == 0 ? "(the last is the data path prefix, empty for the "
                                                "current directory)"
                                              : "(an empty last line starts a group of its own)"));
            return;
        }
        if (checkCount(lines, line(7 + static_cast<size_t>(sections)), "category count",
                       kMaxCategories, file, diagnostics) < 0) {
            return;
        }
        start = end;
    } while (start < lines.size());
}

// Line k of a screen file is written at row k, column 1, with no line end.
void checkScreenLines(const std::string& name, const std::vector<std::string>& lines,
                      const std::string& file, Diagnostics& diagnostics) {
    for (size_t k = 1; k <= lines.size() && k <= static_cast<size_t>(kScreenRows); ++k) {
        const size_t width = lines[k - 1].size();
        const int at = static_cast<int>(k);
        const std::string line = "line " + std::to_string(k);
        if (width > static_cast<size_t>(kScreenColumns)) {
            diagnostics.error(file, at,
                              line + " is " + std::to_string(width) +
                                  " characters wide; the screen has 80 columns (the rest goes on "
                                  "at column 1 of the next row)");
        } else if (k == kLastScrollingRow && width == static_cast<size_t>(kScreenColumns)) {
            diagnostics.error(file, at,
                              line +
                                  " reaches column 80, which scrolls the screen up a row; "
                                  "leave its last column empty");
        }
    }
    const bool notice = name.rfind("NOTICE.", 0) == 0;
    if (notice && lines.size() >= kNoticePromptRow &&
        lines[kNoticePromptRow - 1].find_first_not_of(' ') != std::string::npos) {
        diagnostics.warning(file, kNoticePromptRow,
                            "line 23 is written over by the loading message and the prompt; a "
                            "notice of up to 22 lines stays whole");
    }
}

// A topic's name stands in the reports' lists from column 1 or 45.
void checkTopicNames(const std::vector<std::string>& lines, const std::string& file,
                     Diagnostics& diagnostics) {
    using proctor::topic_list::kNameRoom;
    const size_t most = static_cast<size_t>(kScreenColumns - proctor::topic_list::kRightColumn + 1);
    for (size_t k = 0; k < lines.size(); ++k) {
        const size_t width = lines[k].size();
        const int at = static_cast<int>(k + 1);
        if (width > most) {
            diagnostics.error(file, at,
                              "topic name is " + std::to_string(width) +
                                  " characters; in the reports' right column it runs past "
                                  "column 80 (at most " +
                                  std::to_string(most) + ", " + std::to_string(kNameRoom) +
                                  " before its percentage)");
        } else if (width > static_cast<size_t>(kNameRoom)) {
            diagnostics.warning(file, at,
                                "topic name is " + std::to_string(width) +
                                    " characters; its percentage is written over it from "
                                    "character " +
                                    std::to_string(kNameRoom + 1));
        }
    }
}

}  // namespace

void checkTextFile(const std::string& name, const std::vector<std::string>& lines,
                   const std::string& file, Diagnostics& diagnostics) {
    const bool screen = name == "TSTSHLL.1" || name.rfind("NOTICE.", 0) == 0;
    if (name == "PARMS.TXT") checkParms(lines, file, diagnostics);
    if (name == "CATNAMES") checkTopicNames(lines, file, diagnostics);
    if (name == "TITLE" && !lines.empty() && lines[0].size() > size_t{kScreenColumns}) {
        diagnostics.error(file, 1,
                          "the title is " + std::to_string(lines[0].size()) +
                              " characters; the menu's row has 80 columns");
    }
    if (screen) checkScreenLines(name, lines, file, diagnostics);
    if (screen && lines.size() > static_cast<size_t>(kScreenRows)) {
        diagnostics.error(file, kScreenRows + 1,
                          name + " has " + std::to_string(lines.size()) +
                              " lines; the screen has 25 rows (the engine stops on line 26)");
    }
}

}  // namespace itembank
