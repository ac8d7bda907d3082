#include <string>
#include <string_view>
#include <vector>

#include "tools/results/formats.h"

namespace results {

namespace {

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

void writeRow(std::ostream& out, const std::vector<std::string>& fields) {
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out << ',';
        out << csvField(fields[i]);
    }
    out << "\r\n";
}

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

void writeSectionRows(std::ostream& out, const ClassResults& results) {
    writeRow(out, {"student", "section", "section_name", "title", "items", "attempted", "correct",
                   "percent", "average_time", "mode", "status", "missed_items", "problems"});
    for (const StudentResults& student : results.students) {
        for (const SectionResult& section : student.sections) {
            std::vector<std::string> row = {student.name, std::to_string(section.number),
                                            section.name, section.title,
                                            std::to_string(section.items)};
            if (section.figures) {
                const SectionFigures& f = *section.figures;
                row.insert(row.end(), {std::to_string(f.attempted), std::to_string(f.correct),
                                       std::to_string(f.percent), averageTime(f), f.mode});
            } else {
                row.insert(row.end(), 5, "");
            }
            row.insert(row.end(), {statusName(section.status), missedList(section),
                                   problemsOf(student, section.number)});
            writeRow(out, row);
        }
        const std::string whole = problemsOf(student, 0);
        if (!whole.empty() || student.sections.empty()) {
            std::vector<std::string> row(13);
            row[0] = student.name;
            row[12] = whole;
            writeRow(out, row);
        }
    }
}

void writeTopicRows(std::ostream& out, const ClassResults& results) {
    writeRow(out,
             {"student", "topic", "topic_name", "items", "missed", "percent_correct", "problems"});
    for (const StudentResults& student : results.students) {
        for (const TopicResult& topic : student.topics) {
            writeRow(out, {student.name, std::to_string(topic.category), topic.name,
                           std::to_string(topic.items), std::to_string(topic.missed),
                           std::to_string(topic.percentCorrect), ""});
        }
        // A problem row says which section's figures the topics lack.
        for (const Problem& problem : student.problems) {
            const std::string where =
                problem.section > 0 ? "section " + std::to_string(problem.section) + ": " : "";
            writeRow(out, {student.name, "", "", "", "", "", where + problem.message});
        }
        if (student.topics.empty() && student.problems.empty())
            writeRow(out, {student.name, "", "", "", "", "", ""});
    }
}

}  // namespace

void writeCsv(std::ostream& out, const ClassResults& results, bool byTopic) {
    if (byTopic) {
        writeTopicRows(out, results);
    } else {
        writeSectionRows(out, results);
    }
}

}  // namespace results
