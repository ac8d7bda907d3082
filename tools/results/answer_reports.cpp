// SPDX-License-Identifier: MIT
#include "tools/results/answer_reports.h"

#include <algorithm>
#include <cstdio>
#include <iomanip>
#include <nlohmann/json.hpp>
#include <pugixml.hpp>
#include <sstream>

#include "tools/results/item_analysis.h"

namespace results {

namespace {

using Json = nlohmann::ordered_json;

// Turns a class's results into reports: attempts and item analysis as text, CSV or JSON, the
// analysis also as an HTML fragment, a gradebook as CSV and the attempts as QTI XML. The public
// writers at the end take finished ClassResults or SectionAnalysis values and only format them,
// apart from the gradebook's totals and status. Small helpers shared by the formats turn numbers,
// missing figures, choices and flags into text. Nothing is kept between calls; each writer sends
// its output to the stream it is given.
std::string fixed(double value, int places) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", places, value);
    return buffer;
}

// A missing figure must not look like a zero, so it prints as none: an empty cell in CSV, a dash
// in the text and HTML tables.
std::string fixedOr(const std::optional<double>& value, int places, const char* none = "") {
    return value ? fixed(*value, places) : std::string(none);
}

// A missing figure becomes null, so the key is still present in every object and readers need not
// test for it.
Json jsonOr(const std::optional<double>& value) {
    return value ? Json(*value) : Json(nullptr);
}

// Choices count from 1, so 1 gives "A" and 3 gives "C". Zero would give "@", which is why
// attemptsJson tests for an omitted answer and for a zero second try before calling this.
std::string letter(int choice) {
    return std::string(1, static_cast<char>('A' + choice - 1));
}

// Plain text only: the HTML table walks the flags itself because it has to escape and emphasise
// them one by one.
std::string flagsText(const ItemFigures& item) {
    std::string text;
    for (ItemFlag flag : item.flags) {
        if (!text.empty()) text += "; ";
        text += flagText(item, flag);
    }
    return text;
}

// The pointer refers into student.sections, so it holds only while that vector is unchanged.
// Callers must expect nullptr, as a student need not have every section.
const SectionResult* sectionOf(const StudentResults& student, int number) {
    for (const SectionResult& s : student.sections) {
        if (s.number == number) return &s;
    }
    return nullptr;
}

// Falls back to the number both when the student has no such section and when its title is empty.
std::string sectionTitle(const StudentResults& student, int number) {
    const SectionResult* s = sectionOf(student, number);
    return s != nullptr && !s->title.empty() ? s->title : "Section " + std::to_string(number);
}

std::string restartNote(const SectionHistory& h) {
    std::string kept = h.file;
    // The search runs from the end, so a directory earlier in the path that holds the same text is
    // left alone. Both names are 8 characters long with the dot, and whatever follows the dot is
    // kept. A path without the text is reported unchanged.
    const size_t dot = kept.rfind("ANSWERS.");
    if (dot != std::string::npos) kept.replace(dot, 8, "ANSLOST.");
    return "the history was damaged and started afresh on " + h.history.restarted +
           "; the damaged file is kept as " + kept;
}

// ---- attempts ----

void writeAttemptsText(std::ostream& out, const ClassResults& results) {
    out << "Attempts\n";
    for (const StudentResults& student : results.students) {
        out << "\n" << student.name << "\n";
        // No history at all is told apart from a history without attempts, which gets its own line
        // below.
        if (student.histories.empty()) out << "  no attempt recorded\n";
        for (const SectionHistory& h : student.histories) {
            out << "  Section " << h.section << ", " << sectionTitle(student, h.section) << "\n";
            if (!h.history.restarted.empty()) out << "    note: " << restartNote(h) << "\n";
            if (h.history.attempts.empty()) out << "    none since the results were erased\n";
            int n = 0;
            for (const proctor::Attempt& a : h.history.attempts) {
                // std::setw lasts for one value, but std::left stays on the stream. It is switched
                // on for mode and status and back to std::right afterwards; without that, the next
                // attempt's number would be padded on the wrong side.
                out << "    " << std::setw(2) << ++n << "  " << a.begin << " to " << a.end << "  "
                    << std::left << std::setw(5) << a.mode << "  " << std::setw(9)
                    << proctor::attemptStatusName(a.status) << std::right << "  " << a.score()
                    << " of " << a.items.size() << "\n";
            }
        }
    }
}

// Writes one row per attempt, so a student without attempts does not appear. Attempt numbers start
// again at 1 in each section, and the restart note stands only on a section's first row.
void writeAttemptsCsv(std::ostream& out, const ClassResults& results, const CsvStyle& style) {
    writeCsvRow(out,
                {"student", "section", "title", "attempt", "began", "ended", "mode", "status",
                 "score", "items", "note"},
                style);
    // A byte order mark belongs at the very start of the output, so only the header row is written
    // with the caller's setting and the rows after it use a copy with the mark off.
    CsvStyle body = style;
    body.byteOrderMark = false;
    for (const StudentResults& student : results.students) {
        for (const SectionHistory& h : student.histories) {
            int n = 0;
            for (const proctor::Attempt& a : h.history.attempts) {
                ++n;
                writeCsvRow(out,
                            {student.name, std::to_string(h.section),
                             sectionTitle(student, h.section), std::to_string(n), a.begin, a.end,
                             a.mode, proctor::attemptStatusName(a.status),
                             std::to_string(a.score()), std::to_string(a.items.size()),
                             n == 1 && !h.history.restarted.empty() ? restartNote(h) : ""},
                            body);
            }
        }
    }
}

// Builds the tree from the inside out: answers, then attempts, sections and students. The ordered
// JSON type keeps the keys in the order written here, so moving an entry changes the output.
Json attemptsJson(const ClassResults& results) {
    Json students = Json::array();
    for (const StudentResults& student : results.students) {
        Json sections = Json::array();
        for (const SectionHistory& h : student.histories) {
            Json attempts = Json::array();
            for (const proctor::Attempt& a : h.history.attempts) {
                Json items = Json::array();
                for (const proctor::ItemAnswer& item : a.items) {
                    // A null first means that the student did choose, and the letter is then
                    // written; otherwise the words say why there is none. This keeps item.choice
                    // from being read as a letter when there was no choice.
                    const char* first = item.first == proctor::FirstAnswer::Omitted ? "omitted"
                                        : item.first == proctor::FirstAnswer::NotReached
                                            ? "not reached"
                                            : nullptr;
                    // A braced list whose entries are all pairs starting with a string becomes a
                    // JSON object, not an array of arrays. The inner Json(...) calls give both
                    // branches of each conditional one type.
                    items.push_back(
                        {{"answer", first != nullptr ? Json(first) : Json(letter(item.choice))},
                         {"key", letter(item.key)},
                         {"right", item.right},
                         {"seconds", item.seconds},
                         {"second_try",
                          item.secondTry == 0 ? Json(nullptr) : Json(letter(item.secondTry))}});
                }
                attempts.push_back({{"began", a.begin},
                                    {"ended", a.end},
                                    {"mode", a.mode},
                                    {"status", proctor::attemptStatusName(a.status)},
                                    {"score", a.score()},
                                    {"items", a.items.size()},
                                    {"answers", items}});
            }
            Json section = {{"section", h.section}, {"title", sectionTitle(student, h.section)}};
            // Null says that the history never had to be started afresh; otherwise this holds the
            // restart value as recorded, without the sentence that restartNote makes of it.
            section["restarted"] =
                h.history.restarted.empty() ? Json(nullptr) : Json(h.history.restarted);
            section["attempts"] = attempts;
            sections.push_back(section);
        }
        students.push_back({{"student", student.name}, {"sections", sections}});
    }
    return {{"date", results.date}, {"students", students}};
}

// ---- items ----

std::string choiceText(const ChoiceFigures& c, int choice) {
    // The key's star and the other choices' space take the same width. A key A with 12 choosers,
    // 60 percent and a mean of 31.4 gives "A*12 (60%) 31.4"; with no mean score the text ends at
    // the bracket.
    std::string text = letter(choice) + (c.key ? "*" : " ") + std::to_string(c.count) + " (" +
                       fixed(c.percent, 0) + "%)";
    if (c.meanScore) text += " " + fixed(*c.meanScore, 1);
    return text;
}

// Shared by the text and HTML reports. It holds only numbers and fixed words, none of them special
// in HTML, so the HTML writer inserts it without escaping.
std::string sectionLine(const SectionAnalysis& s) {
    return std::to_string(s.students) + (s.students == 1 ? " student" : " students") + "; mean " +
           fixed(s.mean, 2) + " of " + std::to_string(s.items) + ", SD " + fixed(s.sd, 2) +
           ", KR-20 " + fixedOr(s.kr20, 3, "-") + ", SEM " + fixedOr(s.sem, 2, "-");
}

// The 20 is spelled out here, while the test for showing the line uses kStableStudents, so a
// change to that constant needs a change to this text.
constexpr const char* kUnstable = "Fewer than 20 students: these figures are unstable.";

void writeItemsText(std::ostream& out, const ClassResults& results, const std::string& basis) {
    // basis is put in the middle of the sentence, so it must be a word that reads well before
    // "complete attempt".
    out << "Item analysis over each student's " << basis << " complete attempt\n";
    if (results.itemAnalysis.empty()) out << "\nNo complete attempt is recorded.\n";
    for (const SectionAnalysis& s : results.itemAnalysis) {
        out << "\nSection " << s.section << ", " << s.name << "\n  " << sectionLine(s) << "\n";
        if (s.students < kStableStudents) out << "  " << kUnstable << "\n";
        out << "  Scores:";
        // The index is the score and the value the number of students with it. Scores nobody had
        // are left out, so counts of 0, 2, 0, 1 print as "1x2 3x1".
        for (size_t score = 0; score < s.histogram.size(); ++score)
            if (s.histogram[score] > 0) out << " " << score << "x" << s.histogram[score];
        out << "\n\n  Item Key   N  Facility  r.drop  U-L    Median s  Choices (count, %, mean "
               "score of choosers; * the key)\n";
        for (const ItemFigures& item : s.itemFigures) {
            // The widths here match the spacing of the header string above; for instance, seven
            // places and the percent sign fill the eight letters of "Facility". Change the two
            // together.
            out << "  " << std::setw(4) << item.number << "  " << letter(item.key) << "  "
                << std::setw(3) << item.answering << "  " << std::setw(7) << fixed(item.facility, 1)
                << "%  " << std::setw(6) << fixedOr(item.pointBiserial, 3, "-") << "  "
                << std::setw(5) << fixedOr(item.upperLower, 2, "-") << "  " << std::setw(8)
                << fixedOr(item.medianSeconds, 1, "-") << " ";
            // item.choice is indexed by the choice number itself, so slot 0 is passed over. The
            // maximum prints at least choice A, even for an item whose choices count is zero.
            for (int c = 1; c <= std::max(item.choices, 1); ++c)
                out << " " << choiceText(item.choice[static_cast<size_t>(c)], c) << ";";
            out << "\n";
            if (!item.flags.empty()) out << "        flags: " << flagsText(item) << "\n";
        }
    }
}

// Each row has the same 26 columns: ten for the item, three for each of five choices, and the
// flags. The header and the rows are built separately, so a column added to one must be added at
// the same place in the other.
void writeItemsCsv(std::ostream& out, const ClassResults& results, const CsvStyle& style) {
    std::vector<std::string> header = {"section",     "title",         "students", "item",
                                       "key",         "answering",     "facility", "point_biserial",
                                       "upper_lower", "median_seconds"};
    for (int c = 1; c <= 5; ++c) {
        header.push_back(letter(c) + "_count");
        header.push_back(letter(c) + "_percent");
        header.push_back(letter(c) + "_mean_score");
    }
    header.push_back("flags");
    writeCsvRow(out, header, style);
    CsvStyle body = style;
    body.byteOrderMark = false;
    for (const SectionAnalysis& s : results.itemAnalysis) {
        for (const ItemFigures& item : s.itemFigures) {
            std::vector<std::string> row = {std::to_string(s.section),
                                            s.name,
                                            std::to_string(s.students),
                                            std::to_string(item.number),
                                            letter(item.key),
                                            std::to_string(item.answering),
                                            fixed(item.facility, 1),
                                            fixedOr(item.pointBiserial, 3),
                                            fixedOr(item.upperLower, 3),
                                            fixedOr(item.medianSeconds, 1)};
            // All five choices are written even when item.choices is smaller, or the flags would
            // slip into another column.
            for (size_t c = 1; c <= 5; ++c) {
                const ChoiceFigures& f = item.choice[c];
                row.push_back(std::to_string(f.count));
                row.push_back(fixed(f.percent, 1));
                row.push_back(fixedOr(f.meanScore, 2));
            }
            // All flags share one cell, joined by "; ", and an item without flags leaves it empty.
            row.push_back(flagsText(item));
            writeCsvRow(out, row, body);
        }
    }
}

// The figures go in as numbers without the rounding of the text and CSV reports, so they can
// differ from those in the later decimals. basis is stored under "attempt" to tell which attempts
// were counted.
Json itemsJson(const ClassResults& results, const std::string& basis) {
    Json sections = Json::array();
    for (const SectionAnalysis& s : results.itemAnalysis) {
        Json items = Json::array();
        for (const ItemFigures& item : s.itemFigures) {
            Json choices = Json::array();
            for (int c = 1; c <= 5; ++c) {
                const ChoiceFigures& f = item.choice[static_cast<size_t>(c)];
                choices.push_back({{"choice", letter(c)},
                                   {"key", f.key},
                                   {"count", f.count},
                                   {"percent", f.percent},
                                   {"mean_score", jsonOr(f.meanScore)},
                                   {"upper_group", f.upperCount}});
            }
            Json flags = Json::array();
            // Flags are an array of sentences here, so a reader need not split a joined string.
            for (ItemFlag flag : item.flags) flags.push_back(flagText(item, flag));
            items.push_back({{"item", item.number},
                             {"key", letter(item.key)},
                             {"answering", item.answering},
                             {"facility", item.facility},
                             {"point_biserial", jsonOr(item.pointBiserial)},
                             {"upper_lower", jsonOr(item.upperLower)},
                             {"median_seconds", jsonOr(item.medianSeconds)},
                             {"choices", choices},
                             {"flags", flags}});
        }
        // "unstable" uses the same comparison as the warning line in the text and HTML. In
        // "histogram" the position in the array is the score.
        sections.push_back({{"section", s.section},
                            {"title", s.name},
                            {"students", s.students},
                            {"unstable", s.students < kStableStudents},
                            {"items", s.items},
                            {"mean", s.mean},
                            {"sd", s.sd},
                            {"kr20", jsonOr(s.kr20)},
                            {"sem", jsonOr(s.sem)},
                            {"histogram", s.histogram},
                            {"item_figures", items}});
    }
    return {{"date", results.date}, {"attempt", basis}, {"sections", sections}};
}

// Draws one bar per score from 0 up, including scores nobody had. The histogram needs at least one
// entry, because the largest is taken from it directly.
void writeScoreSvg(std::ostream& out, const SectionAnalysis& s) {
    constexpr int kBar = 22, kHeight = 90, kTop = 16, kBottom = 18;
    const int bars = static_cast<int>(s.histogram.size());
    const int width = bars * kBar;
    // The floor of 1 keeps the scaling below from dividing by zero when every count is zero.
    const int most = std::max(1, *std::max_element(s.histogram.begin(), s.histogram.end()));
    out << "<svg class=\"item-histogram\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width
        << "\" height=\"" << kTop + kHeight + kBottom << "\" role=\"img\" aria-label=\"Students "
        << "per score, section " << s.section << "\">\n";
    // SVG's y grows downwards, so bars hang from base = 16 + 90 = 106 and start at base - h. The
    // space above leaves room for the count over a full-height bar, the space below for the score.
    const int base = kTop + kHeight;
    for (int score = 0; score < bars; ++score) {
        const int n = s.histogram[static_cast<size_t>(score)];
        // Multiplying first matters in integer arithmetic: 3 students against a highest count of 4
        // give 3 * 90 / 4 = 67, where 3 / 4 would already be 0. The highest bar gets the full 90.
        const int h = n * kHeight / most;
        const int x = score * kBar;
        // Each bar is inset by 2 on both sides of its 22-wide slot, which makes it 18 wide and
        // leaves 4 between neighbours.
        out << "<rect data-score=\"" << score << "\" data-count=\"" << n << "\" x=\"" << x + 2
            << "\" y=\"" << base - h << "\" width=\"" << kBar - 4 << "\" height=\"" << h
            << "\" fill=\"#3a6ea5\"><title>" << score << ": " << n << "</title></rect>\n";
        if (n > 0)
            out << "<text x=\"" << x + kBar / 2 << "\" y=\"" << base - h - 3
                << "\" text-anchor=\"middle\">" << n << "</text>\n";
        out << "<text x=\"" << x + kBar / 2 << "\" y=\"" << base + 14
            << "\" text-anchor=\"middle\">" << score << "</text>\n";
    }
    out << "</svg>\n";
}

// ---- gradebook ----

std::string gradebookStatus(const StudentResults& student) {
    // Starting from "has sections" keeps a student with none from counting as complete. With one
    // section complete and another not begun, all turns false and any stays true, so the result is
    // "in progress".
    bool all = !student.sections.empty();
    bool any = false;
    for (const SectionResult& s : student.sections) {
        all = all && s.status == SectionStatus::Complete;
        any = any || s.status == SectionStatus::Complete || s.status == SectionStatus::Incomplete;
    }
    return all ? "complete" : any ? "in progress" : "not started";
}

// ---- QTI results ----

constexpr const char* kResultNamespace = "http://www.imsglobal.org/xsd/imsqti_result_v3p0";

// The results schema types the candidate's and the session's identifiers
// as NCNames: a name's other characters become "_", and one that cannot
// begin an NCName gets a "_" before it.
std::string ncName(const std::string& name) {
    // Works byte by byte, so a letter outside ASCII becomes one "_" for each of its UTF-8 bytes:
    // "Zoë K" gives "Zo___K". A leading digit, "-" or "." gets the prefix, as in "_7b", and an
    // empty name becomes "_".
    std::string out;
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        out += allowed ? c : '_';
    }
    if (out.empty() ||
        !((out[0] >= 'a' && out[0] <= 'z') || (out[0] >= 'A' && out[0] <= 'Z') || out[0] == '_'))
        out.insert(0, "_");
    return out;
}

// Adds a single-valued outcomeVariable with its value as a child element. It serves both the whole
// test and the separate items. pugixml copies the strings, so temporaries may be passed.
void outcome(pugi::xml_node parent, const char* identifier, const char* baseType,
             const std::string& value) {
    pugi::xml_node v = parent.append_child("outcomeVariable");
    v.append_attribute("identifier") = identifier;
    v.append_attribute("cardinality") = "single";
    v.append_attribute("baseType") = baseType;
    v.append_child("value").text() = value.c_str();
}

}  // namespace

// Every format other than CSV and JSON gets the text report, and style matters only for CSV.
void writeAttempts(std::ostream& out, const ClassResults& results, Format format,
                   const CsvStyle& style) {
    if (format == Format::Csv) {
        writeAttemptsCsv(out, results, style);
    } else if (format == Format::Json) {
        out << attemptsJson(results).dump(2) << "\n";
    } else {
        writeAttemptsText(out, results);
    }
}

// basis reaches the text and JSON reports only; the CSV has no column for it.
void writeItems(std::ostream& out, const ClassResults& results, Format format,
                const CsvStyle& style, const std::string& basis) {
    if (format == Format::Csv) {
        writeItemsCsv(out, results, style);
    } else if (format == Format::Json) {
        out << itemsJson(results, basis).dump(2) << "\n";
    } else {
        writeItemsText(out, results, basis);
    }
}

// Writes a fragment that starts at an h2, to be placed inside a page. Text that comes from outside
// this function, such as basis, section names and flag texts, goes through htmlEscaped, while
// numbers and letters are written directly.
void writeItemAnalysisHtml(std::ostream& out, const std::vector<SectionAnalysis>& sections,
                           const std::string& basis) {
    out << "<h2 id=\"item-analysis\">Item analysis</h2>\n"
           "<p class=\"note\">Over each student's "
        << htmlEscaped(basis)
        << " complete attempt. Facility: % right; "
           "r.drop: the item against the rest of the section; U-L: the upper 27 % less the "
           "lower 27 %; per choice the count, the % and the mean section score of those who "
           "chose it (the key marked ✓).</p>\n";
    for (const SectionAnalysis& s : sections) {
        out << "<section class=\"item-analysis\" data-section=\"" << s.section << "\">\n<h3>"
            << s.section << ". " << htmlEscaped(s.name) << "</h3>\n<p>" << sectionLine(s)
            << "</p>\n";
        if (s.students < kStableStudents)
            out << "<p class=\"unstable\"><strong>" << kUnstable << "</strong></p>\n";
        writeScoreSvg(out, s);
        out << "<div class=\"scroll\"><table class=\"items\">\n<thead><tr><th>Item</th>"
               "<th>Key</th><th>N</th><th>Facility</th><th>r.drop</th><th>U-L</th>"
               "<th>Median s</th>";
        // Five choice columns are always headed, whatever the items offer, so the loop over each
        // row must also write five cells.
        for (int c = 1; c <= 5; ++c) out << "<th>" << letter(c) << "</th>";
        out << "<th>Flags</th></tr></thead>\n<tbody>\n";
        for (const ItemFigures& item : s.itemFigures) {
            out << "<tr data-item=\"" << item.number << "\""
                << (item.flags.empty() ? "" : " class=\"flagged\"") << "><th scope=\"row\">"
                << item.number << "</th><td>" << letter(item.key) << "</td><td class=\"number\">"
                << item.answering << "</td><td class=\"number\">" << fixed(item.facility, 0)
                << "%</td><td class=\"number\">" << fixedOr(item.pointBiserial, 2, "–")
                << "</td><td class=\"number\">" << fixedOr(item.upperLower, 2, "–")
                << "</td><td class=\"number\">" << fixedOr(item.medianSeconds, 0, "–") << "</td>";
            for (int c = 1; c <= 5; ++c) {
                const ChoiceFigures& f = item.choice[static_cast<size_t>(c)];
                // An empty cell for a choice the item does not offer keeps the flags under their
                // heading, and looks different from an offered choice that nobody took, which
                // shows a count of 0.
                if (c > item.choices) {
                    out << "<td></td>";
                    continue;
                }
                out << "<td class=\"choice" << (f.key ? " key" : "") << "\">" << (f.key ? "✓ " : "")
                    << f.count << " · " << fixed(f.percent, 0) << "%"
                    << (f.meanScore ? " · " + fixed(*f.meanScore, 1) : "") << "</td>";
            }
            out << "<td class=\"flags\">";
            for (size_t i = 0; i < item.flags.size(); ++i) {
                if (i > 0) out << "; ";
                // Each flag is escaped before the tags are put round it; escaping the finished
                // cell would turn the strong tags into visible text.
                const std::string text = htmlEscaped(flagText(item, item.flags[i]));
                if (item.flags[i] == ItemFlag::CheckTheKey) {
                    out << "<strong>" << text << "</strong>";
                } else {
                    out << text;
                }
            }
            out << "</td></tr>\n";
        }
        out << "</tbody></table></div>\n</section>\n";
    }
}

void writeGradebook(std::ostream& out, const ClassResults& results, const CsvStyle& style) {
    // The columns are the union of all students' section numbers, collected before any row is
    // written, so every row has the same shape even when students took different sections.
    std::vector<int> sections;
    std::vector<std::string> header = {"Student"};
    for (const StudentResults& student : results.students) {
        for (const SectionResult& s : student.sections) {
            if (std::find(sections.begin(), sections.end(), s.number) != sections.end()) continue;
            sections.push_back(s.number);
        }
    }
    std::sort(sections.begin(), sections.end());
    for (int number : sections) {
        std::string title = "Section " + std::to_string(number);
        // The first student in order with a title for this section supplies the heading, such as
        // "Section 2 Algebra (%)". With no title anywhere, only the number is shown.
        for (const StudentResults& student : results.students) {
            const SectionResult* s = sectionOf(student, number);
            if (s != nullptr && !s->title.empty()) {
                title += " " + s->title;
                break;
            }
        }
        header.push_back(title + " (%)");
    }
    header.push_back("Total (%)");
    header.push_back("Status");
    writeCsvRow(out, header, style);
    CsvStyle body = style;
    body.byteOrderMark = false;
    for (const StudentResults& student : results.students) {
        std::vector<std::string> row = {student.name};
        int correct = 0, items = 0;
        for (int number : sections) {
            const SectionResult* s = sectionOf(student, number);
            row.push_back(s != nullptr && s->score ? std::to_string(*s->score) : "");
            // Items count towards the total even when the section has no score, so an unscored
            // section pulls it down: 20 right of 25 plus 25 unscored items gives 40. A section the
            // student does not have at all adds nothing.
            if (s != nullptr) {
                items += s->items;
                if (s->score) correct += s->correct;
            }
        }
        // Adding half the divisor rounds to the nearest whole percent: 2 of 3 gives (200 + 1) / 3
        // = 67, not 66. Without items the cell stays empty, which also avoids a division by zero.
        row.push_back(items > 0 ? std::to_string((correct * 100 + items / 2) / items) : "");
        row.push_back(gradebookStatus(student));
        writeCsvRow(out, row, body);
    }
}

void writeQtiResults(std::ostream& out, const ClassResults& results) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    // Several students' results travel in one file: a root of our own,
    // outside the results namespace, holds their assessmentResult
    // elements, each complete in that namespace as a platform reads one.
    pugi::xml_node root = doc.append_child("proctor-results");
    for (const StudentResults& student : results.students) {
        // Every attempt in the order taken, over the sections.
        struct Taken {
            // Both pointers refer into results, which is not changed while they are in use, so no
            // attempt is copied.
            const SectionHistory* history;
            const proctor::Attempt* attempt;
            // Counted within the section before the sort, so it remains the section's own attempt
            // number after the sections are mixed.
            int number;
        };
        std::vector<Taken> taken;
        for (const SectionHistory& h : student.histories) {
            int n = 0;
            for (const proctor::Attempt& a : h.history.attempts) taken.push_back({&h, &a, ++n});
        }
        // Orders by the recorded begin values as they compare. Being stable, the sort leaves
        // attempts with equal begin values in the order of the histories and, within one, of its
        // attempts.
        std::stable_sort(taken.begin(), taken.end(), [](const Taken& a, const Taken& b) {
            return a.attempt->begin < b.attempt->begin;
        });
        for (const Taken& t : taken) {
            const proctor::Attempt& a = *t.attempt;
            const std::string section = "S" + std::to_string(t.history->section);
            pugi::xml_node result = root.append_child("assessmentResult");
            // A default namespace holds for the element and its descendants, so the elements added
            // below need no xmlns of their own.
            result.append_attribute("xmlns") = kResultNamespace;
            pugi::xml_node context = result.append_child("context");
            context.append_attribute("sourcedId") = ncName(student.name).c_str();
            pugi::xml_node session = context.append_child("sessionIdentifier");
            session.append_attribute("sourceID") = "urn:proctor:attempt";
            // Section and attempt number tell apart the sessions of one student: the second
            // attempt at section 3 ends in "-S3-2". The temporary string lasts until the
            // assignment has copied it.
            session.append_attribute("identifier") =
                (ncName(student.name) + "-" + section + "-" + std::to_string(t.number)).c_str();
            pugi::xml_node test = result.append_child("testResult");
            test.append_attribute("identifier") = "TEST";
            test.append_attribute("datestamp") = a.end.c_str();
            const int items = static_cast<int>(a.items.size());
            outcome(test, "SCORE", "float", std::to_string(a.score()));
            // The maximum is the number of items, which fits the score of 1 or 0 that each item
            // gets below.
            outcome(test, "MAXSCORE", "float", std::to_string(items));
            // An attempt covers one section, so the section's score repeats the test's score under
            // a name that shows the section.
            outcome(test, (section + "-SCORE").c_str(), "float", std::to_string(a.score()));
            // Any status other than Completed is reported as "incomplete".
            outcome(test, "completionStatus", "identifier",
                    a.status == proctor::AttemptStatus::Completed ? "completed" : "incomplete");
            for (int i = 0; i < items; ++i) {
                const proctor::ItemAnswer& answer = a.items[static_cast<size_t>(i)];
                pugi::xml_node item = result.append_child("itemResult");
                item.append_attribute("identifier") =
                    (section + "-Q" + std::to_string(i + 1)).c_str();
                // Positions count from 1, in step with the identifier: i = 4 in section 2 is
                // "S2-Q5" with index 5.
                item.append_attribute("sequenceIndex") = i + 1;
                item.append_attribute("datestamp") = a.end.c_str();
                item.append_attribute("sessionStatus") = "final";
                pugi::xml_node response = item.append_child("responseVariable");
                response.append_attribute("identifier") = "RESPONSE";
                response.append_attribute("cardinality") = "single";
                response.append_attribute("baseType") = "identifier";
                pugi::xml_node correct = response.append_child("correctResponse");
                correct.append_child("value").text() = letter(answer.key).c_str();
                pugi::xml_node candidate = response.append_child("candidateResponse");
                // For an omitted or unreached item candidateResponse stays in place without a
                // value, so a missing answer cannot be taken for a choice.
                if (answer.first == proctor::FirstAnswer::Chosen)
                    candidate.append_child("value").text() = letter(answer.choice).c_str();
                outcome(item, "SCORE", "float", answer.right ? "1" : "0");
            }
        }
    }
    // The encoding given here must agree with the one in the declaration built above. As the
    // document already has a declaration, pugixml does not add a second.
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
}

}  // namespace results
