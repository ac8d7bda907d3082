// SPDX-License-Identifier: MIT
#pragma once
// The work of `itembank import` and `itembank export`: each input read by
// the reader of its format, the items fitted to the screen, laid out as one
// test (or drawn from, or split into several), and the source folders or
// the package written.

#include <cstdint>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/itembank/shared/diagnostics.h"

namespace itembank {

struct ImportRequest {
    std::vector<std::string> inputs;
    std::string output;
    std::string title;
    int perSection = 45;
    bool byCategory = false;
    // A bank larger than a test: split into OUTPUT-1, OUTPUT-2, ...
    bool split = false;
    // ... or this many items drawn from each section (0: all).
    int draw = 0;
    std::optional<uint32_t> seed;  // the draw's; none: a fresh one, printed
    bool verbose = false;          // every message, none counted
    std::string encoding;          // of text inputs; empty: UTF-8, else Windows-1252
    int topicLevel = 0;            // path parts a topic keeps; 0: as few as tell them apart
    // Items the check of an earlier attempt found cannot be shown, by
    // origin, with why: skipped this time.
    std::map<std::string, std::string> unshowable;
};

// One source folder written.
struct ImportedTest {
    std::string dir;
    std::vector<std::string> itemFiles;
    // Per item file, where each of its items came from, in order.
    std::vector<std::vector<std::string>> origins;
    std::string parms;  // the PARMS.TXT written
};

struct ImportOutcome {
    std::vector<ImportedTest> tests;  // empty when nothing was written
    Diagnostics readMessages;         // what the readers and the fitting changed
    std::vector<std::string> skips;   // "origin: skipped: why"
    Diagnostics layoutMessages;       // what laying out and checking found
    std::string summary;              // "N items imported, M skipped (...)"
    uint32_t seed = 0;                // the draw's, to draw the same again
};

// Removes the source folders an outcome wrote.
void removeImportedTests(const ImportOutcome& outcome);

// A fault that stops the import (and the report so far) is printed on
// `err` and leaves the outcome without tests; otherwise nothing is printed
// and printImportReport gives the report.
ImportOutcome importQuestions(const ImportRequest& request, std::ostream& err);

// The messages, each kind counted once it repeats (every one with
// `verbose`), the skips, and the summary last.
void printImportReport(const ImportOutcome& outcome, bool verbose, std::ostream& err);

// `format` is "gift" or "qti". Returns the exit status.
int exportQuestions(const std::vector<std::string>& sources, const std::string& format,
                    const std::string& output, std::ostream& err);

}  // namespace itembank
