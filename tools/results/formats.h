// SPDX-License-Identifier: MIT
#pragma once
// The four forms of a class's results. Each writes the whole class,
// problems included, so that nothing read is lost in any of them.

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tools/results/class_results.h"
#include "tools/results/command_line.h"

namespace results {

struct CsvStyle {
    // Cells as they are: no "'" before a cell a spreadsheet would take for
    // a formula (=, +, -, @, tab, CR), for scripts.
    bool raw = false;
    bool byteOrderMark = false;  // for spreadsheets that read UTF-8 only after one
};

// With --by-test: the students of several tests, each test a class of its
// own under its title.

// Aligned plain text for the terminal.
void writeText(std::ostream& out, const ClassResults& results);

// RFC 4180 (CR LF rows, a header row, quoted where needed), UTF-8: one row
// per student and section, or with `byTopic` per student and topic
// pooled over the sections.
void writeCsv(std::ostream& out, const ClassResults& results, bool byTopic,
              const CsvStyle& style = {});

// One JSON document with everything the other forms show.
void writeJson(std::ostream& out, const ClassResults& results);

// The by-test forms: text and HTML one class after another under its test's
// title, CSV with a first column "test", JSON as {"date", "tests": [...]}.
void writeTextByTest(std::ostream& out, const std::vector<ClassResults>& tests);
void writeCsvByTest(std::ostream& out, const std::vector<ClassResults>& tests, bool byTopic,
                    const CsvStyle& style = {});
void writeJsonByTest(std::ostream& out, const std::vector<ClassResults>& tests);
void writeHtmlByTest(std::ostream& out, const std::vector<ClassResults>& tests,
                     SortOrder firstOrder = SortOrder::Name);

// One CSV row in the style's form (the formula guard, printable fields).
void writeCsvRow(std::ostream& out, const std::vector<std::string>& fields, const CsvStyle& style);
// Text for HTML: & < > " ' as entities.
std::string htmlEscaped(std::string_view text);

// One self-contained HTML page: inline CSS and SVG, nothing fetched.
void writeHtml(std::ostream& out, const ClassResults& results,
               SortOrder firstOrder = SortOrder::Name);

}  // namespace results
