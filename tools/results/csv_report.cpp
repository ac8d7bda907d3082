// SPDX-License-Identifier: MIT
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/printable_text.h"
#include "tools/results/formats.h"

namespace results {

namespace {

// Text from the files and the command line, made safe for a terminal that
// shows the file: controls become visible escapes, line ends and tabs stay
// (they are quoted).
std::string printableField(std::string_view text) {
    // Printable ASCII, most fields, is printable as it stands.
    if (std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
        return std::string(text);
    std::string out;
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::min(text.find_first_of("\r\n\t", start), text.size());
        out += proctor::printableText(text.substr(start, end - start));
        if (end < text.size()) out += text[end];
        start = end + 1;
    }
    return out;
}

// A spreadsheet takes a cell that begins with one of these for a formula;
// a "'" before it keeps it text.
bool looksLikeFormula(std::string_view text) {
    return !text.empty() &&
           std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

// Quoted only when the field holds a comma, a quote, CR or LF; a quote
// inside is doubled.
std::string csvField(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

class CsvRows {
  public:
    CsvRows(std::ostream& out, const CsvStyle& style) : out_(out), style_(style) {}
    // With a test: every row after the header begins with its name, the
    // header with "test"; a header already written is not written again.
    void forTest(const std::string& test, bool header) {
        test_ = test;
        byTest_ = true;
        skipHeader_ = !header;
        first_ = true;
    }
    void write(std::vector<std::string> fields) {
        const bool header = first_;
        first_ = false;
        if (header && skipHeader_) return;
        if (byTest_) fields.insert(fields.begin(), header ? "test" : test_);
        // The row is made whole and goes to the stream in one piece.
        row_.clear();
        for (size_t i = 0; i < fields.size(); ++i) {
            if (i > 0) row_ += ',';
            std::string text = printableField(fields[i]);
            if (!style_.raw && looksLikeFormula(text)) text.insert(0, "'");
            row_ += csvField(text);
        }
        row_ += "\r\n";
        out_.write(row_.data(), static_cast<std::streamsize>(row_.size()));
    }

  private:
    std::ostream& out_;
    const CsvStyle& style_;
    std::string test_;
    std::string row_;
    bool byTest_ = false;
    bool skipHeader_ = false;
    bool first_ = true;
};

std::string problemsOf(const StudentResults& student, int section) {
    std::string joined;
    for (const Problem& problem : student.problems) {
        if (problem.section != section) continue;
        if (!joined.empty()) joined += "; ";
        joined += problem.message;
    }
    return joined;
}

std::string missedList(const SectionResult& section) {
    std::string list;
    for (const MissedItem& item : section.missed) {
        if (!list.empty()) list += ' ';
        list += std::to_string(item.number);
    }
    return list;
}

constexpr size_t kSectionColumns = 15;

void writeSectionRows(CsvRows& out, const ClassResults& results) {
    out.write({"student", "section", "section_name", "title", "items", "attempted", "correct",
               "score", "percent_of_attempted", "average_seconds", "mode", "status", "complete",
               "missed_items", "problems"});
    for (const StudentResults& student : results.students) {
        for (const SectionResult& section : student.sections) {
            std::vector<std::string> row = {student.name, std::to_string(section.number),
                                            section.name, section.title,
                                            std::to_string(section.items)};
            if (section.figures && section.score) {
                const SectionFigures& f = *section.figures;
                row.insert(row.end(), {std::to_string(f.attempted), std::to_string(f.correct),
                                       std::to_string(*section.score), std::to_string(f.percent),
                                       std::to_string(averageSeconds(f)), f.mode});
            } else {
                row.insert(row.end(), 6, "");
            }
            const bool taken = section.status == SectionStatus::Complete ||
                               section.status == SectionStatus::Incomplete;
            row.insert(row.end(),
                       {statusName(section.status),
                        taken ? (section.status == SectionStatus::Complete ? "yes" : "no") : "",
                        missedList(section), problemsOf(student, section.number)});
            out.write(row);
        }
        const std::string whole = problemsOf(student, 0);
        if (!whole.empty() || student.sections.empty()) {
            std::vector<std::string> row(kSectionColumns);
            row[0] = student.name;
            row[kSectionColumns - 1] = whole;
            out.write(row);
        }
    }
}

void writeTopicRows(CsvRows& out, const ClassResults& results) {
    out.write({"student", "topic", "topic_name", "items", "missed", "percent_correct", "problems"});
    for (const StudentResults& student : results.students) {
        for (const TopicResult& topic : student.topics) {
            out.write({student.name, std::to_string(topic.category), topic.name,
                       std::to_string(topic.items), std::to_string(topic.missed),
                       std::to_string(topic.percentCorrect), ""});
        }
        // A problem row says which section's figures the topics lack.
        for (const Problem& problem : student.problems) {
            const std::string where =
                problem.section > 0 ? "section " + std::to_string(problem.section) + ": " : "";
            out.write({student.name, "", "", "", "", "", where + problem.message});
        }
        if (student.topics.empty() && student.problems.empty())
            out.write({student.name, "", "", "", "", "", ""});
    }
}

// A test's title, numbered when another test of the class has the same.
std::string testName(const std::vector<ClassResults>& tests, size_t t) {
    int same = 0;
    int before = 0;
    for (size_t u = 0; u < tests.size(); ++u) {
        if (tests[u].title != tests[t].title) continue;
        ++same;
        if (u < t) ++before;
    }
    return same > 1 ? tests[t].title + " (" + std::to_string(before + 1) + ")" : tests[t].title;
}

}  // namespace

// A plain decimal number ("-0.25") is a number to a spreadsheet, not a
// formula: it is written as it is.
bool isPlainNumber(std::string_view text) {
    size_t i = text.size() > 1 && text.front() == '-' ? 1 : 0;
    bool digits = false, point = false;
    for (; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits = true;
        } else if (text[i] == '.' && !point && digits) {
            point = true;
        } else {
            return false;
        }
    }
    return digits && text.back() != '.';
}

void writeCsvRow(std::ostream& out, const std::vector<std::string>& fields, const CsvStyle& style) {
    if (style.byteOrderMark) out << "\xEF\xBB\xBF";
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out << ',';
        std::string text = printableField(fields[i]);
        if (!style.raw && looksLikeFormula(text) && !isPlainNumber(text)) text.insert(0, "'");
        out << csvField(text);
    }
    out << "\r\n";
}

void writeCsv(std::ostream& out, const ClassResults& results, bool byTopic, const CsvStyle& style) {
    if (style.byteOrderMark) out << "\xEF\xBB\xBF";
    CsvRows rows(out, style);
    if (byTopic) {
        writeTopicRows(rows, results);
    } else {
        writeSectionRows(rows, results);
    }
}

void writeCsvByTest(std::ostream& out, const std::vector<ClassResults>& tests, bool byTopic,
                    const CsvStyle& style) {
    if (style.byteOrderMark) out << "\xEF\xBB\xBF";
    CsvRows rows(out, style);
    for (size_t t = 0; t < tests.size(); ++t) {
        rows.forTest(testName(tests, t), t == 0);
        if (byTopic) {
            writeTopicRows(rows, tests[t]);
        } else {
            writeSectionRows(rows, tests[t]);
        }
    }
}

}  // namespace results
