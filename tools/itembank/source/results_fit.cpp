// SPDX-License-Identifier: MIT
#include "tools/itembank/source/results_fit.h"

#include <cctype>
#include <filesystem>

#include "tools/itembank/shared/cp437_text.h"

namespace itembank {

namespace {

// Reads the section and topic counts out of a PARMS.TXT and measures a results file against them.
// readTestCounts has to succeed first, since checkResultsFit takes its counts as they come. The
// file name, in capitals, decides which rules apply, and the text of the file is read only for
// SECT.NUM and SECTRES files. Faults go to the diagnostics.
std::string upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(' ') - first + 1);
}

// A whole number alone on a line; -1 otherwise.
int numberOn(const std::string& line) {
    const std::string text = trimmed(line);
    // At most five digits, so std::stoi cannot overflow. A sign is not a digit, so "-3" gives -1
    // like any other text.
    if (text.empty() || text.size() > 5 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(text);
}

// The file name has room for one digit, so section 10 goes by 0: SECTRES.0 belongs to section 10.
int sectionOfDigit(char digit) {
    return digit == '0' ? 10 : digit - '0';
}

const char* const kFix = "; take it away and proctor new makes it fresh for this test";

}  // namespace

bool readTestCounts(const std::string& parmsPath, TestCounts& counts, Diagnostics& diagnostics) {
    const std::vector<std::string> lines = readTextLines(readWholeFile(parmsPath));
    // Counts lines from 1, so k must not be 0. A line past the end reads as empty, which numberOn
    // turns into -1, and the range checks then report a short file too.
    const auto line = [&](size_t k) { return k <= lines.size() ? lines[k - 1] : std::string(); };
    counts.sections = numberOn(line(4));
    if (counts.sections < 1 || counts.sections > 10) {
        diagnostics.error(parmsPath, 4, "the section count is not a number 1-10");
        return false;
    }
    counts.categories = numberOn(line(7 + static_cast<size_t>(counts.sections)));
    if (counts.categories < 0 || counts.categories > 45) {
        diagnostics.error(parmsPath, 7 + counts.sections, "the topic count is not a number 0-45");
        return false;
    }
    return true;
}

void checkResultsFit(const std::string& path, const TestCounts& counts,
                     const std::string& parmsPath, Diagnostics& diagnostics,
                     const std::string& shownAs) {
    const std::string& file = shownAs.empty() ? path : shownAs;
    const std::string name = upper(std::filesystem::path(path).filename().string());
    // Eight characters and a digit; the length is tested first because name[8] is read next.
    const bool sectionFile = name.size() == 9 &&
                             std::isdigit(static_cast<unsigned char>(name[8])) &&
                             (name.starts_with("SECTRES.") || name.starts_with("SECTIDX."));
    const std::string sections = std::to_string(counts.sections);
    if (sectionFile && sectionOfDigit(name[8]) > counts.sections) {
        diagnostics.error(file, 0,
                          "is for section " + std::to_string(sectionOfDigit(name[8])) + ", but " +
                              parmsPath + " gives the test " + sections + " sections" + kFix);
        return;
    }
    if (name == "SECT.NUM") {
        const std::vector<std::string> lines = readTextLines(readWholeFile(path));
        const int next = lines.empty() ? -1 : numberOn(lines[0]);
        // One past the last section is allowed: a test of 3 sections takes 1 to 4. An empty file
        // and a line that is no number both arrive here as -1.
        if (next < 1 || next > counts.sections + 1) {
            diagnostics.error(file, 1,
                              "names section " +
                                  (lines.empty() ? std::string("(none)") : trimmed(lines[0])) +
                                  " to take next; a test of " + sections + " sections needs 1 to " +
                                  std::to_string(counts.sections + 1) + kFix);
        }
        return;
    }
    if (!sectionFile || !name.starts_with("SECTRES.")) return;
    // A topic line for each topic, then "$", then at most 45 item numbers.
    const std::vector<std::string> lines = readTextLines(readWholeFile(path));
    // Counted from 0, the place of the "$" line is also the number of topic lines before it.
    size_t separator = 0;
    while (separator < lines.size() && trimmed(lines[separator]) != "$") ++separator;
    const std::string topics = std::to_string(counts.categories);
    if (separator == lines.size()) {
        diagnostics.error(file, 0, "has no \"$\" line after its topic lines" + std::string(kFix));
    } else if (separator != static_cast<size_t>(counts.categories)) {
        diagnostics.error(file, static_cast<int>(separator + 1),
                          "holds " + std::to_string(separator) + " topic lines, but " + parmsPath +
                              " gives the test " + topics + " topics" + kFix);
    } else if (lines.size() - separator - 1 > 45) {
        diagnostics.error(file, 47 + counts.categories,
                          "lists more than 45 missed items" + std::string(kFix));
    }
}

}  // namespace itembank
