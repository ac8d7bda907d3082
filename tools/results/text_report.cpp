// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tools/results/formats.h"

namespace results {

namespace {

// Columns are counted in characters, not bytes: the names are UTF-8.
size_t characters(std::string_view text) {
    size_t count = 0;
    // In UTF-8 every byte of a character after its first has the form 10xxxxxx, and those are left
    // out. The two bytes C3 A9 of é count once: C3 & C0 is C0, A9 & C0 is 80.
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

// Rows of cells printed with each column as wide as its widest cell.
void writeTable(std::ostream& out, const std::vector<std::vector<std::string>>& rows,
                std::string_view indent) {
    // The widths need a pass over all rows before anything is printed, as a later row may hold the
    // widest cell.
    std::vector<size_t> widths;
    for (const auto& row : rows) {
        // Grows for a longer row and does not shrink for a shorter one; new columns start at width
        // 0.
        widths.resize(std::max(widths.size(), row.size()));
        for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], characters(row[i]));
    }
    std::string line;
    for (const auto& row : rows) {
        line.assign(indent);
        for (size_t i = 0; i < row.size(); ++i) {
            line += row[i];
            // Two spaces part the columns, and the last cell is not padded, so lines have no
            // trailing blanks. In a column 7 wide, "1" is followed by 7 + 2 - 1 = 8 spaces. The
            // subtraction cannot go below 2, since the width is that of the widest cell.
            if (i + 1 < row.size()) line.append(widths[i] + 2 - characters(row[i]), ' ');
        }
        line += '\n';
        out << line;
    }
}

// Gives ten cells in the order of the headings in writeStudent: three that are always known, six
// from the results, and the status. A change to one list needs the same change in the other.
std::vector<std::string> sectionRow(const SectionResult& section) {
    std::vector<std::string> row = {std::to_string(section.number), section.title,
                                    std::to_string(section.items)};
    if (section.figures && section.score) {
        const SectionFigures& f = *section.figures;
        // The two percentages differ in what they are of: with 9 correct, 13 attempted and 14
        // items, the score is 64% and the other 69%.
        row.insert(row.end(), {std::to_string(f.attempted), std::to_string(f.correct),
                               std::to_string(*section.score) + "%",
                               std::to_string(f.percent) + "%", averageTime(f), f.mode});
    } else {
        // Six dashes for the six values above, so that the status stays in its own column.
        row.insert(row.end(), 6, "-");
    }
    row.push_back(statusName(section.status));
    return row;
}

void writeStudent(std::ostream& out, const StudentResults& student) {
    out << student.name << " (" << student.directory << ")\n";
    // A student whose directory could not be read has no sections; the name and the problems are
    // still printed.
    if (!student.sections.empty()) {
        std::vector<std::vector<std::string>> rows = {{"Section", "Title", "Items", "Attempted",
                                                       "Correct", "Score", "% of attempted",
                                                       "Avg time", "Mode", "Status"}};
        for (const SectionResult& section : student.sections) rows.push_back(sectionRow(section));
        writeTable(out, rows, "  ");
    }
    for (const SectionResult& section : student.sections) {
        if (section.missed.empty()) continue;
        out << "  Missed in section " << section.number
            << (section.status == SectionStatus::Incomplete ? " (incomplete)" : "") << ":\n";
        for (const MissedItem& item : section.missed)
            out << "    " << item.number << ". " << item.stem << '\n';
    }
    std::string incomplete;
    for (const SectionResult& section : student.sections) {
        if (section.status != SectionStatus::Incomplete) continue;
        // The comma goes before every number but the first: sections 1 and 3 give "1, 3".
        incomplete += (incomplete.empty() ? "" : ", ") + std::to_string(section.number);
    }
    if (!incomplete.empty())
        out << "  Topics from complete sections only; incomplete: section " << incomplete << '\n';
    if (!student.topics.empty()) {
        std::vector<std::vector<std::string>> rows = {{"Topic", "Items", "Missed", "Correct"}};
        for (const TopicResult& t : student.topics) {
            rows.push_back({t.name, std::to_string(t.items), std::to_string(t.missed),
                            std::to_string(t.percentCorrect) + "%"});
        }
        writeTable(out, rows, "  ");
    }
    for (const Problem& problem : student.problems) {
        out << "  Problem";
        // Section 0 means that the problem is the student's as a whole, so no section is named.
        if (problem.section > 0) out << " in section " << problem.section;
        out << ": " << problem.message << '\n';
    }
    out << '\n';
}

}  // namespace

void writeText(std::ostream& out, const ClassResults& results) {
    for (const StudentResults& student : results.students) writeStudent(out, student);
    // Without topics the heading is left out too.
    if (results.topics.empty()) return;
    out << "Class topics, weakest first\n";
    std::vector<std::vector<std::string>> rows = {
        {"Topic", "Items", "Missed", "Correct", "Students"}};
    // The rows keep the order they come in; the heading's "weakest first" relies on the topics
    // being sorted already.
    for (const TopicResult& t : results.topics) {
        rows.push_back({t.name, std::to_string(t.items), std::to_string(t.missed),
                        std::to_string(t.percentCorrect) + "%", std::to_string(t.students)});
    }
    writeTable(out, rows, "  ");
}

void writeTextByTest(std::ostream& out, const std::vector<ClassResults>& tests) {
    for (const ClassResults& test : tests) {
        out << "Test: " << test.title << " (" << test.students.size()
            << (test.students.size() == 1 ? " student" : " students") << ")\n\n";
        // Each test gets its own students and its own topic table, so topics of different tests
        // are not mixed.
        writeText(out, test);
        out << '\n';
    }
}

}  // namespace results
