#include <algorithm>
#include <string>
#include <string_view>

#include "tools/results/formats.h"

namespace results {

namespace {

// The bar chart's scale: 100 % is this many pixels tall.
constexpr int kChartHeight = 200;
constexpr int kBarWidth = 22;
constexpr int kBarGap = 4;
constexpr int kGroupGap = 28;
constexpr int kGroupMinWidth = 110;  // room for a student's name under the bars
constexpr int kChartLeft = 44;
constexpr int kChartTop = 16;
constexpr int kChartBottomSpace = 48;

// Ten sections at most; one colour each, the same for every student.
constexpr const char* kSectionColours[] = {"#3b6fb6", "#e08a2c", "#4f9d55", "#b8463f", "#7b5ea7",
                                           "#8c6a4f", "#cf6aa8", "#6f6f6f", "#a5a52a", "#2aa5b2"};

constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 24px; color: #222; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.6em; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 3px 8px; text-align: left; }
td.number { text-align: right; }
thead th { background: #eee; }
tr.damaged td { background: #fde2e2; }
tr.not-taken td { color: #888; }
.topic-grid td { text-align: center; min-width: 4em; }
.topic-grid thead th { vertical-align: bottom; max-width: 8em; font-weight: normal; }
.topic-grid td.empty { color: #aaa; }
.problems li { color: #a11; }
.legend span { display: inline-block; margin-right: 14px; }
.legend i { display: inline-block; width: 12px; height: 12px; margin-right: 4px; vertical-align: -1px; }
svg text { font-family: sans-serif; font-size: 11px; fill: #333; }
)";

std::string escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string cell(std::string_view text, bool number = false) {
    return std::string(number ? "<td class=\"number\">" : "<td>") + escaped(text) + "</td>";
}

// Red at 0 %, yellow at 50 %, green at 100 %.
std::string percentColour(int percent) {
    return "hsl(" + std::to_string(percent * 120 / 100) + ", 75%, 78%)";
}

const char* rowClass(SectionStatus status) {
    switch (status) {
        case SectionStatus::Damaged:
            return " class=\"damaged\"";
        case SectionStatus::NotTaken:
            return " class=\"not-taken\"";
        default:
            return "";
    }
}

void writeClassTable(std::ostream& out, const ClassResults& results) {
    out << "<h2>Sections</h2>\n<table class=\"class-table\">\n<thead><tr><th>Student</th>"
           "<th>Section</th><th>Title</th><th>Items</th><th>Attempted</th><th>Correct</th>"
           "<th>Percent</th><th>Average time</th><th>Mode</th><th>Status</th></tr></thead>\n"
           "<tbody>\n";
    for (const StudentResults& student : results.students) {
        if (student.sections.empty())
            out << "<tr class=\"damaged\">" << cell(student.name)
                << "<td colspan=\"9\">nothing could be read</td></tr>\n";
        for (const SectionResult& s : student.sections) {
            out << "<tr" << rowClass(s.status) << ">" << cell(student.name)
                << cell(std::to_string(s.number), true) << cell(s.title)
                << cell(std::to_string(s.items), true);
            if (s.figures) {
                const SectionFigures& f = *s.figures;
                out << cell(std::to_string(f.attempted), true)
                    << cell(std::to_string(f.correct), true)
                    << cell(std::to_string(f.percent) + "%", true) << cell(averageTime(f), true)
                    << cell(f.mode);
            } else {
                for (int i = 0; i < 5; ++i) out << cell("–", true);
            }
            out << cell(statusName(s.status)) << "</tr>\n";
        }
    }
    out << "</tbody>\n</table>\n";
}

void writeProblems(std::ostream& out, const ClassResults& results) {
    if (!results.hasProblems()) return;
    out << "<h2>Files that could not be read</h2>\n<ul class=\"problems\">\n";
    for (const StudentResults& student : results.students) {
        for (const Problem& problem : student.problems) {
            out << "<li>" << escaped(student.name);
            if (problem.section > 0) out << ", section " << problem.section;
            out << ": " << escaped(problem.message) << "</li>\n";
        }
    }
    out << "</ul>\n";
}

const TopicResult* topicOf(const std::vector<TopicResult>& topics, int category) {
    for (const TopicResult& topic : topics)
        if (topic.category == category) return &topic;
    return nullptr;
}

void writeTopicRow(std::ostream& out, std::string_view label, const std::vector<TopicResult>& own,
                   const ClassResults& results) {
    out << "<tr><th>" << escaped(label) << "</th>";
    for (const TopicResult& column : results.topics) {
        const TopicResult* topic = topicOf(own, column.category);
        if (topic == nullptr) {
            out << "<td class=\"empty\">–</td>";
        } else {
            out << "<td style=\"background: " << percentColour(topic->percentCorrect)
                << "\" title=\"" << topic->items - topic->missed << " of " << topic->items
                << " correct\">" << topic->percentCorrect << "%</td>";
        }
    }
    out << "</tr>\n";
}

void writeTopicGrid(std::ostream& out, const ClassResults& results) {
    if (results.topics.empty()) return;
    out << "<h2>Topics, weakest first</h2>\n<table "
           "class=\"topic-grid\">\n<thead><tr><th>Student</th>";
    for (const TopicResult& topic : results.topics) out << "<th>" << escaped(topic.name) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const StudentResults& student : results.students)
        writeTopicRow(out, student.name, student.topics, results);
    writeTopicRow(out, "Class", results.topics, results);
    out << "</tbody>\n</table>\n";
}

int groupWidth(const StudentResults& student) {
    const int bars = static_cast<int>(student.sections.size());
    return std::max(kGroupMinWidth, bars * (kBarWidth + kBarGap));
}

void writeScale(std::ostream& out, int width) {
    for (int percent = 0; percent <= 100; percent += 25) {
        const int y = kChartTop + kChartHeight - percent * kChartHeight / 100;
        out << "<line x1=\"" << kChartLeft << "\" x2=\"" << width << "\" y1=\"" << y << "\" y2=\""
            << y << "\" stroke=\"#ddd\"/><text x=\"" << kChartLeft - 6 << "\" y=\"" << y + 4
            << "\" text-anchor=\"end\">" << percent << "%</text>\n";
    }
}

void writeBars(std::ostream& out, const StudentResults& student, int left) {
    const int base = kChartTop + kChartHeight;
    int x = left;
    for (const SectionResult& s : student.sections) {
        if (s.figures) {
            const int height = s.figures->percent * kChartHeight / 100;
            out << "<rect class=\"bar\" data-student=\"" << escaped(student.name)
                << "\" data-section=\"" << s.number << "\" x=\"" << x << "\" y=\"" << base - height
                << "\" width=\"" << kBarWidth << "\" height=\"" << height << "\" fill=\""
                << kSectionColours[(s.number - 1) % 10] << "\"><title>" << escaped(s.title) << ": "
                << s.figures->percent << "%</title></rect>\n";
            out << "<text x=\"" << x + kBarWidth / 2 << "\" y=\"" << base - height - 3
                << "\" text-anchor=\"middle\">" << s.figures->percent << "</text>\n";
        } else {
            out << "<text x=\"" << x + kBarWidth / 2 << "\" y=\"" << base - 3
                << "\" text-anchor=\"middle\">–</text>\n";
        }
        x += kBarWidth + kBarGap;
    }
    out << "<text x=\"" << left << "\" y=\"" << base + 18 << "\">" << escaped(student.name)
        << "</text>\n";
}

void writeChart(std::ostream& out, const ClassResults& results) {
    int width = kChartLeft + kGroupGap / 2;
    for (const StudentResults& student : results.students) width += groupWidth(student) + kGroupGap;
    const int height = kChartTop + kChartHeight + kChartBottomSpace;
    out << "<h2>Section scores</h2>\n<svg class=\"chart\" xmlns=\"http://www.w3.org/2000/svg\" "
           "width=\""
        << width << "\" height=\"" << height
        << "\" role=\"img\" aria-label=\"Percent correct per "
           "section and student\">\n";
    writeScale(out, width);
    int left = kChartLeft + kGroupGap / 2;
    for (const StudentResults& student : results.students) {
        writeBars(out, student, left);
        left += groupWidth(student) + kGroupGap;
    }
    out << "</svg>\n";
    // The legend names each section as the first student's test names it.
    for (const StudentResults& student : results.students) {
        if (student.sections.empty()) continue;
        out << "<p class=\"legend\">";
        for (const SectionResult& s : student.sections) {
            out << "<span><i style=\"background: " << kSectionColours[(s.number - 1) % 10]
                << "\"></i>" << s.number << " " << escaped(s.title) << "</span>";
        }
        out << "</p>\n";
        break;
    }
}

void writeMissed(std::ostream& out, const ClassResults& results) {
    out << "<h2>Items missed</h2>\n";
    for (const StudentResults& student : results.students) {
        out << "<h3>" << escaped(student.name) << "</h3>\n";
        bool any = false;
        for (const SectionResult& s : student.sections) {
            if (s.missed.empty()) continue;
            any = true;
            out << "<p>Section " << s.number << ", " << escaped(s.title)
                << ":</p>\n<ul class=\"missed\">\n";
            for (const MissedItem& item : s.missed)
                out << "<li>" << item.number << ". " << escaped(item.stem) << "</li>\n";
            out << "</ul>\n";
        }
        if (!any) out << "<p>None.</p>\n";
    }
}

}  // namespace

void writeHtml(std::ostream& out, const ClassResults& results) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<title>Class results</title>\n<style>"
        << kStyle << "</style>\n</head>\n<body>\n<h1>Class results</h1>\n";
    for (const StudentResults& student : results.students) {
        if (student.packageTitle.empty()) continue;
        out << "<p>" << escaped(student.packageTitle) << "</p>\n";
        break;
    }
    writeClassTable(out, results);
    writeProblems(out, results);
    writeTopicGrid(out, results);
    writeChart(out, results);
    writeMissed(out, results);
    out << "</body>\n</html>\n";
}

}  // namespace results
