// SPDX-License-Identifier: MIT
#pragma once
// `proctor results`: the options, and a run from arguments to a written
// report and an exit status.

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tools/results/item_figures.h"

namespace results {

enum class Format { Text, Csv, Json, Html, Gradebook, QtiResults };

struct StudentDirectory {
    std::string path;
    std::string name;    // the directory's own name unless --name gave one
    bool named = false;  // by --name
    // Its real path when known without asking (a folder of a class whose
    // real path is known); "" otherwise.
    std::string realPath;
};

enum class SortOrder { Name, Score };

// What the report lists: the class's results, every attempt, or the item
// analysis.
enum class Listing { Results, Attempts, Items };

struct Options {
    Format format = Format::Text;
    bool byTopic = false;
    SortOrder sort = SortOrder::Name;  // the HTML page's first order of the class table
    bool csvRaw = false;               // CSV cells as they are, no formula guard
    bool bom = false;                  // CSV after a UTF-8 byte-order mark
    bool byTest = false;               // students of different tests grouped, not refused
    Listing listing = Listing::Results;
    AttemptChoice attempt = AttemptChoice::Latest;  // the attempt the item analysis reads
    std::string output;                             // empty: standard output
    std::vector<StudentDirectory> students;
    bool help = false;
    bool version = false;
};

// Exit statuses: every file read, some file missing or damaged (the report
// is still written whole, the problems in it and on standard error),
// a usage error.
namespace status {
constexpr int kRead = 0;
constexpr int kProblems = 1;
constexpr int kUsage = 2;
}  // namespace status

// The options, or the usage error's message.
struct Parsed {
    Options options;
    std::string error;
};
Parsed parseOptions(const std::vector<std::string>& arguments);

// Runs the command on `arguments` (without the program's name); the report
// goes to `out` unless -o names a file.
int runResults(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err);

}  // namespace results
