// SPDX-License-Identifier: MIT
#pragma once
// The forms made from the students' attempt histories: the list of every
// attempt, the item analysis, a gradebook CSV and QTI 3.0 results.

#include <ostream>
#include <string>
#include <vector>

#include "tools/results/class_results.h"
#include "tools/results/command_line.h"
#include "tools/results/formats.h"

namespace results {

// Every attempt of every student, per section, with its dates, mode,
// status and score over all the section's items. Text, CSV or JSON.
void writeAttempts(std::ostream& out, const ClassResults& results, Format format,
                   const CsvStyle& style);

// The item analysis of `results.itemAnalysis`. Text, CSV (one row per
// item) or JSON; `basis` names the attempt analysed ("latest").
void writeItems(std::ostream& out, const ClassResults& results, Format format,
                const CsvStyle& style, const std::string& basis);

// The page's section of the item analysis (a heading, per section its
// figures, an SVG histogram and the table of items).
void writeItemAnalysisHtml(std::ostream& out, const std::vector<SectionAnalysis>& sections,
                           const std::string& basis);

// One row per student: the name, each section's score (%), the total over
// the test (%) and the status, for a gradebook import.
void writeGradebook(std::ostream& out, const ClassResults& results, const CsvStyle& style);

// QTI 3.0 results: one assessmentResult per student and attempt, all in
// one document under a root element of its own.
void writeQtiResults(std::ostream& out, const ClassResults& results);

}  // namespace results
