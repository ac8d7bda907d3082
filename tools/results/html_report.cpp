// SPDX-License-Identifier: MIT
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/printable_text.h"
#include "tools/results/answer_reports.h"
#include "tools/results/formats.h"

namespace results {

namespace {

// The histogram: ten bins of ten points (the last 90-100), one small
// chart per section side by side in one drawing.
constexpr int kBins = 10;
constexpr int kHistogramWidth = 220;
constexpr int kHistogramHeight = 120;
constexpr int kHistogramGap = 24;
constexpr int kHistogramTop = 28;
constexpr int kHistogramBottom = 34;

constexpr const char* kStyle = R"(
body { font-family: sans-serif; margin: 16px; color: #222; max-width: 1200px; }
h1 { font-size: 1.5em; margin-bottom: 0.2em; }
h2 { font-size: 1.15em; margin-top: 1.6em; }
h3 { font-size: 1em; margin: 1em 0 0.4em; }
.scroll { overflow-x: auto; max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #bbb; padding: 3px 8px; text-align: left; }
td.number, td.score { text-align: right; }
thead th { background: #eee; }
.class-table td:first-child, .topic-grid th[scope=row], .bar-name, summary {
  overflow-wrap: anywhere; word-break: break-word; }
.class-table td:first-child { min-width: 8em; max-width: 18em; }
.class-table tfoot td { background: #f4f4f4; font-weight: bold; }
td.incomplete { outline: 2px dashed #333; outline-offset: -4px; }
td.damaged { background: #eee; font-style: italic; }
td.not-taken { color: #777; }
.topic-grid td { text-align: center; min-width: 4em; }
.topic-grid thead th { vertical-align: bottom; max-width: 8em; font-weight: normal; }
.topic-grid td.empty { color: #777; }
.problems li { color: #a11; }
.legend { display: flex; flex-wrap: wrap; gap: 6px 14px; padding: 0; list-style: none; }
.legend li { display: flex; align-items: center; gap: 4px; }
.legend i { display: inline-block; width: 1.6em; height: 1.1em; border: 1px solid #888; }
.legend i.incomplete-key { outline: 2px dashed #333; outline-offset: -4px; }
.charts { display: flex; flex-wrap: wrap; gap: 16px 32px; }
.chart { flex: 1 1 340px; max-width: 560px; margin: 0; }
.bar-row { display: grid; grid-template-columns: minmax(5em, 12em) 1fr 3.2em; gap: 6px;
  align-items: center; margin: 2px 0; font-size: 0.9em; }
.bar-track { background: #f0f0f0; height: 1em; position: relative; }
.bar { display: block; height: 100%; background: #3a6ea5; }
.bar.incomplete { background: repeating-linear-gradient(45deg, #3a6ea5 0 4px, #fff 4px 8px);
  outline: 1px solid #3a6ea5; }
.bar-value { text-align: right; }
svg text { font-family: sans-serif; font-size: 11px; fill: #333; }
table.items { font-size: 0.92em; }
table.items td.choice { white-space: nowrap; }
table.items td.choice.key { background: #e8eef7; font-weight: bold; }
table.items td.flags { min-width: 12em; }
table.items tr.flagged td.flags { color: #8a1c1c; }
.unstable { color: #8a1c1c; }
details { margin: 4px 0; }
@media (max-width: 600px) { body { margin: 8px; } th, td { padding: 2px 4px; } }
@media print {
  * { print-color-adjust: exact; -webkit-print-color-adjust: exact; }
  body { max-width: none; margin: 0; }
  .scroll { overflow: visible; }
  thead { display: table-header-group; }
  tfoot { display: table-footer-group; }
  tr, .chart, .histograms, .bar-row { break-inside: avoid; }
  details.other-order { display: none; }
}
)";

std::string escaped(std::string_view text) {
    return proctor::htmlEscaped(text);
}

std::string cell(std::string_view text, bool number = false) {
    return std::string(number ? "<td class=\"number\">" : "<td>") + escaped(text) + "</td>";
}

// Five steps from orange to purple (a scale red-green colour-blind readers
// tell apart), the number printed in every cell as well.
struct Step {
    int from;
    const char* background;
    const char* text;
};
constexpr std::array<Step, 5> kSteps = {{{0, "#e66101", "#fff"},
                                         {40, "#fdb863", "#222"},
                                         {60, "#f7f7f7", "#222"},
                                         {75, "#b2abd2", "#222"},
                                         {90, "#5e3c99", "#fff"}}};

const Step& stepOf(int percent) {
    size_t i = kSteps.size() - 1;
    while (i > 0 && percent < kSteps[i].from) --i;
    return kSteps[i];
}

std::string colourStyle(int percent) {
    const Step& step = stepOf(percent);
    return std::string("background: ") + step.background + "; color: " + step.text;
}

void writeLegend(std::ostream& out) {
    out << "<ul class=\"legend\" aria-label=\"Colour scale\">";
    for (size_t i = 0; i < kSteps.size(); ++i) {
        const int to = i + 1 < kSteps.size() ? kSteps[i + 1].from - 1 : 100;
        out << "<li><i style=\"background: " << kSteps[i].background << "\"></i>" << kSteps[i].from
            << "–" << to << "%</li>";
    }
    out << "<li><i class=\"incomplete-key\"></i>incomplete (left early)</li>"
           "<li>– not taken</li></ul>\n";
}

// The sections the class's test has, numbered and titled as the first
// student that has them names them.
std::vector<const SectionResult*> sectionsOf(const ClassResults& results) {
    std::vector<const SectionResult*> sections;
    for (const StudentResults& student : results.students) {
        if (student.sections.size() > sections.size()) {
            sections.clear();
            for (const SectionResult& s : student.sections) sections.push_back(&s);
        }
    }
    return sections;
}

const SectionResult* sectionOf(const StudentResults& student, int number) {
    for (const SectionResult& s : student.sections)
        if (s.number == number) return &s;
    return nullptr;
}

// A student's standing for the score order: the mean of their scores.
double meanScore(const StudentResults& student) {
    int total = 0;
    int count = 0;
    for (const SectionResult& s : student.sections) {
        if (s.score) {
            total += *s.score;
            ++count;
        }
    }
    return count == 0 ? -1.0 : static_cast<double>(total) / count;
}

// Names sort as a teacher reads them: "ben" among the Bs.
std::string lowerCase(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::vector<const StudentResults*> ordered(const ClassResults& results, SortOrder order) {
    std::vector<const StudentResults*> students;
    for (const StudentResults& s : results.students) students.push_back(&s);
    std::stable_sort(students.begin(), students.end(),
                     [order](const StudentResults* a, const StudentResults* b) {
                         if (order == SortOrder::Score) {
                             const double ma = meanScore(*a);
                             const double mb = meanScore(*b);
                             if (ma != mb) return ma > mb;
                         }
                         return lowerCase(a->name) < lowerCase(b->name);
                     });
    return students;
}

void writeScoreCells(std::ostream& out, const SectionResult* s) {
    if (s == nullptr) {
        out << "<td class=\"not-taken\">–</td><td class=\"not-taken\"></td>";
        return;
    }
    switch (s->status) {
        case SectionStatus::Complete:
        case SectionStatus::Incomplete:
            if (s->score) {
                const bool incomplete = s->status == SectionStatus::Incomplete;
                out << "<td class=\"score" << (incomplete ? " incomplete" : "") << "\" style=\""
                    << colourStyle(*s->score) << "\" title=\"" << s->correct << " of " << s->items
                    << " right at the first try\">" << *s->score << "%</td>";
                break;
            }
            [[fallthrough]];
        case SectionStatus::Damaged:
            out << "<td class=\"damaged\">–</td>";
            break;
        case SectionStatus::NotTaken:
            out << "<td class=\"not-taken\">–</td>";
            break;
    }
    out << "<td>" << statusName(s->status) << "</td>";
}

void writeClassTable(std::ostream& out, const ClassResults& results, SortOrder order,
                     std::string_view caption) {
    const std::vector<const SectionResult*> sections = sectionsOf(results);
    out << "<div class=\"scroll\"><table class=\"class-table\">\n<caption>" << caption
        << "</caption>\n<colgroup><col>";
    for (size_t i = 0; i < sections.size(); ++i) out << "<colgroup span=\"2\">";
    out << "</colgroup>\n<thead><tr><th rowspan=\"2\">Student</th>";
    for (const SectionResult* s : sections)
        out << "<th colspan=\"2\" scope=\"colgroup\">" << s->number << ". " << escaped(s->title)
            << "</th>";
    out << "</tr>\n<tr>";
    for (size_t i = 0; i < sections.size(); ++i) out << "<th>Score</th><th>Status</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const StudentResults* student : ordered(results, order)) {
        out << "<tr>" << cell(student->name);
        if (student->sections.empty()) {
            out << "<td class=\"damaged\" colspan=\"" << 2 * sections.size()
                << "\">nothing could be read</td>";
        } else {
            for (const SectionResult* s : sections)
                writeScoreCells(out, sectionOf(*student, s->number));
        }
        out << "</tr>\n";
    }
    out << "</tbody>\n<tfoot>\n";
    for (const bool median : {false, true}) {
        out << "<tr><td>" << (median ? "Median" : "Average") << "</td>";
        for (const SectionResult* s : sections) {
            const SectionSummary summary = summarise(results, s->number);
            if (summary.students == 0) {
                out << "<td class=\"not-taken\">–</td><td></td>";
                continue;
            }
            const int value = median ? summary.median : summary.mean;
            out << "<td class=\"score\" style=\"" << colourStyle(value) << "\">" << value
                << "%</td><td>of " << summary.students
                << (summary.students == 1 ? " student" : " students") << "</td>";
        }
        out << "</tr>\n";
    }
    out << "</tfoot>\n</table></div>\n";
}

void writeClass(std::ostream& out, const ClassResults& results, SortOrder first) {
    out << "<h2>Class</h2>\n<p>Score: correct at the first try over every item of the section. "
           "A dashed frame marks a section left early; its score counts the items never shown "
           "as wrong.</p>\n";
    writeLegend(out);
    const bool byName = first == SortOrder::Name;
    writeClassTable(out, results, first, byName ? "By name" : "By score, highest first");
    out << "<details class=\"other-order\"><summary>" << (byName ? "By score" : "By name")
        << "</summary>\n";
    writeClassTable(out, results, byName ? SortOrder::Score : SortOrder::Name,
                    byName ? "By score, highest first" : "By name");
    out << "</details>\n";
}

void writeSectionDetails(std::ostream& out, const ClassResults& results) {
    out << "<h2>Sections in detail</h2>\n<div class=\"scroll\"><table "
           "class=\"section-table\">\n<thead><tr><th>Student</th><th>Section</th><th>Items</th>"
           "<th>Attempted</th><th>Correct</th><th>Score</th><th>% of attempted</th>"
           "<th>Average time</th><th>Mode</th><th>Status</th></tr></thead>\n<tbody>\n";
    for (const StudentResults& student : results.students) {
        for (const SectionResult& s : student.sections) {
            if (!s.score || !s.figures) continue;
            const SectionFigures& f = *s.figures;
            out << "<tr>" << cell(student.name) << cell(std::to_string(s.number), true)
                << cell(std::to_string(s.items), true) << cell(std::to_string(f.attempted), true)
                << cell(std::to_string(f.correct), true)
                << cell(std::to_string(*s.score) + "%", true)
                << cell(std::to_string(f.percent) + "%", true) << cell(averageTime(f), true)
                << cell(f.mode) << cell(statusName(s.status)) << "</tr>\n";
        }
    }
    out << "</tbody>\n</table></div>\n";
}

void writeProblems(std::ostream& out, const ClassResults& results) {
    if (!results.hasProblems()) return;
    out << "<h2>Files that could not be read</h2>\n<p>What they hold is left out of every "
           "figure.</p>\n<ul class=\"problems\">\n";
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
                   const ClassResults& results, bool classRow) {
    out << "<tr><th scope=\"row\">" << escaped(label) << "</th>";
    for (const TopicResult& column : results.topics) {
        const TopicResult* topic = topicOf(own, column.category);
        if (topic == nullptr) {
            out << "<td class=\"empty\">–</td>";
        } else {
            out << "<td style=\"" << colourStyle(topic->percentCorrect) << "\" title=\""
                << topic->items - topic->missed << " of " << topic->items << " correct\">"
                << topic->percentCorrect << "%";
            if (classRow) out << " (" << topic->students << ")";
            out << "</td>";
        }
    }
    out << "</tr>\n";
}

void writeTopicGrid(std::ostream& out, const ClassResults& results) {
    if (results.topics.empty()) return;
    out << "<h2>Topics, weakest first</h2>\n<p>From complete sections only. The class row "
           "pools every student's items; in brackets, over how many students.</p>\n"
           "<div class=\"scroll\"><table class=\"topic-grid\">\n<thead><tr><th>Student</th>";
    for (const TopicResult& topic : results.topics) out << "<th>" << escaped(topic.name) << "</th>";
    out << "</tr></thead>\n<tbody>\n";
    for (const StudentResults& student : results.students)
        writeTopicRow(out, student.name, student.topics, results, false);
    writeTopicRow(out, "Class", results.topics, results, true);
    out << "</tbody>\n</table></div>\n";
}

// The sections someone has a score in; a chart of dashes says nothing.
std::vector<const SectionResult*> scoredSections(const ClassResults& results) {
    std::vector<const SectionResult*> scored;
    for (const SectionResult* section : sectionsOf(results))
        if (summarise(results, section->number).students > 0) scored.push_back(section);
    return scored;
}

void writeCharts(std::ostream& out, const ClassResults& results) {
    const std::vector<const SectionResult*> scored = scoredSections(results);
    if (scored.empty()) return;
    out << "<h2>Scores by section</h2>\n<div class=\"charts\">\n";
    for (const SectionResult* section : scored) {
        out << "<figure class=\"chart\" data-section=\"" << section->number << "\"><h3>"
            << section->number << ". " << escaped(section->title) << "</h3>\n";
        for (const StudentResults& student : results.students) {
            const SectionResult* s = sectionOf(student, section->number);
            out << "<div class=\"bar-row\"><span class=\"bar-name\">" << escaped(student.name)
                << "</span><span class=\"bar-track\">";
            if (s != nullptr && s->score) {
                out << "<span class=\"bar"
                    << (s->status == SectionStatus::Incomplete ? " incomplete" : "")
                    << "\" data-student=\"" << escaped(student.name) << "\" data-score=\""
                    << *s->score << "\" style=\"width: " << *s->score << "%\"></span>";
            }
            out << "</span><span class=\"bar-value\">";
            if (s != nullptr && s->score) {
                out << *s->score << "%";
            } else {
                out << "–";
            }
            out << "</span></div>\n";
        }
        out << "</figure>\n";
    }
    out << "</div>\n";
}

void writeHistograms(std::ostream& out, const ClassResults& results) {
    const std::vector<const SectionResult*> sections = scoredSections(results);
    if (sections.empty()) return;
    const int count = static_cast<int>(sections.size());
    const int width = count * kHistogramWidth + (count - 1) * kHistogramGap;
    const int height = kHistogramTop + kHistogramHeight + kHistogramBottom;
    out << "<h2>Score distribution</h2>\n<div class=\"scroll histograms\"><svg "
           "class=\"histogram\" xmlns=\"http://www.w3.org/2000/svg\" width=\""
        << width << "\" height=\"" << height << "\" viewBox=\"0 0 " << width << " " << height
        << "\" role=\"img\" aria-label=\"How many students scored in each tenth, per "
           "section\">\n";
    const int barWidth = kHistogramWidth / kBins;
    for (int i = 0; i < count; ++i) {
        const SectionResult& section = *sections[static_cast<size_t>(i)];
        std::array<int, kBins> bins{};
        for (const StudentResults& student : results.students) {
            const SectionResult* s = sectionOf(student, section.number);
            if (s != nullptr && s->score)
                ++bins[static_cast<size_t>(std::min(*s->score / 10, kBins - 1))];
        }
        const int most = std::max(1, *std::max_element(bins.begin(), bins.end()));
        const int left = i * (kHistogramWidth + kHistogramGap);
        const int base = kHistogramTop + kHistogramHeight;
        out << "<text x=\"" << left << "\" y=\"14\">" << section.number << ". "
            << escaped(section.title) << "</text>\n";
        for (int b = 0; b < kBins; ++b) {
            const int n = bins[static_cast<size_t>(b)];
            const int h = n * kHistogramHeight / most;
            const int x = left + b * barWidth;
            out << "<rect class=\"bin\" data-section=\"" << section.number << "\" data-from=\""
                << b * 10 << "\" data-count=\"" << n << "\" x=\"" << x + 1 << "\" y=\"" << base - h
                << "\" width=\"" << barWidth - 2 << "\" height=\"" << h
                << "\" fill=\"#3a6ea5\"><title>" << b * 10 << "–"
                << (b == kBins - 1 ? 100 : b * 10 + 9) << "%: " << n << "</title></rect>\n";
            if (n > 0)
                out << "<text x=\"" << x + barWidth / 2 << "\" y=\"" << base - h - 3
                    << "\" text-anchor=\"middle\">" << n << "</text>\n";
        }
        out << "<line x1=\"" << left << "\" x2=\"" << left + kHistogramWidth << "\" y1=\"" << base
            << "\" y2=\"" << base << "\" stroke=\"#555\"/>\n";
        for (int mark = 0; mark <= 100; mark += 50)
            out << "<text x=\"" << left + mark * kHistogramWidth / 100 << "\" y=\"" << base + 14
                << "\" text-anchor=\""
                << (mark == 0     ? "start"
                    : mark == 100 ? "end"
                                  : "middle")
                << "\">" << mark << "%</text>\n";
    }
    out << "</svg></div>\n";
}

void writeMissed(std::ostream& out, const ClassResults& results) {
    out << "<h2>Items missed</h2>\n";
    for (const StudentResults& student : results.students) {
        size_t missed = 0;
        for (const SectionResult& s : student.sections) missed += s.missed.size();
        out << "<details class=\"missed\"><summary>" << escaped(student.name) << ": " << missed
            << (missed == 1 ? " item" : " items") << "</summary>\n";
        for (const SectionResult& s : student.sections) {
            if (s.missed.empty()) continue;
            out << "<p>Section " << s.number << ", " << escaped(s.title)
                << (s.status == SectionStatus::Incomplete ? " (incomplete)" : "")
                << ":</p>\n<ul>\n";
            for (const MissedItem& item : s.missed)
                out << "<li>" << item.number << ". " << escaped(item.stem) << "</li>\n";
            out << "</ul>\n";
        }
        if (missed == 0) out << "<p>None.</p>\n";
        out << "</details>\n";
    }
}

void writePageStart(std::ostream& out, std::string_view title, std::string_view date) {
    out << "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>"
        << escaped(title) << ": class results, " << escaped(date) << "</title>\n<style>" << kStyle
        << "</style>\n</head>\n<body>\n";
}

void writeClassOfTest(std::ostream& out, const ClassResults& results, SortOrder firstOrder) {
    const std::string title = results.title.empty() ? "Class results" : results.title;
    out << "<h1>" << escaped(title) << "</h1>\n<p>Class results, made " << escaped(results.date)
        << ", for " << results.students.size()
        << (results.students.size() == 1 ? " student" : " students") << ".</p>\n";
    writeClass(out, results, firstOrder);
    writeProblems(out, results);
    writeCharts(out, results);
    writeHistograms(out, results);
    writeTopicGrid(out, results);
    writeSectionDetails(out, results);
    writeMissed(out, results);
    if (!results.itemAnalysis.empty())
        writeItemAnalysisHtml(out, results.itemAnalysis, results.itemAnalysisBasis);
}

}  // namespace

std::string htmlEscaped(std::string_view text) {
    return escaped(text);
}

void writeHtml(std::ostream& out, const ClassResults& results, SortOrder firstOrder) {
    writePageStart(out, results.title.empty() ? "Class results" : results.title, results.date);
    writeClassOfTest(out, results, firstOrder);
    out << "</body>\n</html>\n";
}

void writeHtmlByTest(std::ostream& out, const std::vector<ClassResults>& tests,
                     SortOrder firstOrder) {
    writePageStart(out, "Tests", tests.empty() ? std::string() : tests.front().date);
    for (const ClassResults& test : tests) {
        out << "<section class=\"test\">\n";
        writeClassOfTest(out, test, firstOrder);
        out << "</section>\n";
    }
    out << "</body>\n</html>\n";
}

}  // namespace results
