/*
 * Reports faults in a DOS text file, given as lines, to the caller's Diagnostics. The file's name
 * picks the check: PARMS.TXT is walked group by group, the test shell and notices are held to 25
 * lines, and other names pass unexamined. In the walk each group's section count fixes where its
 * category count and its end lie, so a fault in that count or in the length ends the walk.
 */
#include "tools/itembank/text_file_check.h"

#include <cctype>

namespace itembank {

namespace {

constexpr int kScreenRows = 25;
constexpr int kMaxSections = 10;
constexpr int kMaxCategories = 45;

// A count line as the programs read it: leading spaces, digits; anything
// else counts 0.
int countOf(const std::string& line) {
    size_t i = line.find_first_not_of(' ');
    int value = 0;
    for (; i != std::string::npos && i < line.size() &&
           std::isdigit(static_cast<unsigned char>(line[i]));
         ++i) {
        // The cap at each digit keeps the next value * 10 within an int, however long the number.
        value = std::min(value * 10 + (line[i] - '0'), 1000000);
    }
    return value;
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
        const int sections = countOf(lines[line(4) - 1]);
        if (sections > kMaxSections) {
            diagnostics.error(file, static_cast<int>(line(4)),
                              "section count " + std::to_string(sections) + " is more than 10");
            return;
        }
        // Nine fixed lines and one per section: 3 sections make a group of 12.
        const size_t end = line(9 + static_cast<size_t>(sections));
        if (end > lines.size()) {
            diagnostics.error(file, static_cast<int>(lines.size()),
                              "the file ends inside the group starting at line " +
                                  std::to_string(start + 1) + "; it needs " +
                                  std::to_string(9 + sections) +
                                  " lines (an empty last line starts a group of its own)");
            return;
        }
        const int categories = countOf(lines[line(7 + static_cast<size_t>(sections)) - 1]);
        if (categories > kMaxCategories) {
            diagnostics.error(file, static_cast<int>(line(7 + static_cast<size_t>(sections))),
                              "category count " + std::to_string(categories) + " is more than 45");
        }
        start = end;
    } while (start < lines.size());
}

}  // namespace

void checkTextFile(const std::string& name, const std::vector<std::string>& lines,
                   const std::string& file, Diagnostics& diagnostics) {
    // rfind from position 0 matches at the very start alone, so this is a prefix test.
    const bool screen = name == "TSTSHLL.1" || name.rfind("NOTICE.", 0) == 0;
    if (name == "PARMS.TXT") checkParms(lines, file, diagnostics);
    if (screen && lines.size() > static_cast<size_t>(kScreenRows)) {
        diagnostics.error(file, kScreenRows + 1,
                          name + " has " + std::to_string(lines.size()) +
                              " lines; the screen has 25 rows (the engine stops on line 26)");
    }
}

}  // namespace itembank
