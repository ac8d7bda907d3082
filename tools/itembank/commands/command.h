// SPDX-License-Identifier: MIT
#pragma once
// What the itembank commands share: the options as read, the faults that
// end a command, and the reading and checking of item sources. Each
// command lives in a file of its own and gives its words to the command
// line with its `...Command` function.

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/cli/command_line.h"
#include "tools/itembank/shared/diagnostics.h"
#include "tools/itembank/source/item_source.h"

namespace itembank {

struct Options {
    std::vector<std::string> inputs;
    std::string output;
    std::string parms;
    std::string data;
    std::string section;     // unpack: the one section, 1-10
    std::string format;      // export: gift or qti
    std::string sectionBy;   // import: category
    std::string perSection;  // import: items a section
    std::string draw;        // import: items drawn from each section
    std::string seed;        // import: the draw's seed
    bool split = false;      // import: a bank too large for a test as several
    bool verbose = false;    // every warning, none counted
    bool quiet = false;      // pack, check: errors only
    std::string title;       // import, complete: the package title
    std::string test;        // check: a laid-out test's directory
    std::string shownAs;     // check --test: the name its files go by in messages
    std::string encoding;    // import: the text inputs' encoding
    std::string topicLevel;  // import: path parts a topic keeps
};

// A fault that ends the command: printed as it stands, status 1.
struct CommandError : std::runtime_error {
    using std::runtime_error::runtime_error;
};
// A value or a mix of options the command refuses: a usage error, status 2.
using proctor_cli::UsageError;

// One command as the command line knows it.
struct Command {
    CLI::App* app = nullptr;
    int (*run)(const Options&, std::ostream& err) = nullptr;
    bool needsOutput = true;
};

Command packCommand(proctor_cli::CommandLine& line, Options& options);
Command unpackCommand(proctor_cli::CommandLine& line, Options& options);
Command checkCommand(proctor_cli::CommandLine& line, Options& options);
Command completeCommand(proctor_cli::CommandLine& line, Options& options);
Command textCommand(proctor_cli::CommandLine& line, Options& options);
Command importCommand(proctor_cli::CommandLine& line, Options& options);
Command exportCommand(proctor_cli::CommandLine& line, Options& options);

// The options several commands share.
void addInputs(proctor_cli::CommandLine& line, CLI::App& app, Options& options,
               const std::string& name, const std::string& description);
void addOutput(CLI::App& app, Options& options, const std::string& description);
void addSourceChecks(CLI::App& app, Options& options);  // --parms, --data, --verbose, --quiet

std::string joinPath(const std::string& dir, const std::string& name);
std::string directoryOf(const std::string& file);
void makeDirectory(const std::string& dir);
// The file of `dir` whose name is `name` (upper case) without regard to case.
std::optional<std::string> findFile(const std::string& dir, const std::string& name);

// Every source parsed and checked; the diagnostics tell whether they may
// be packed.
std::vector<SectionSource> loadAndCheck(const Options& options, Diagnostics& diagnostics);
// Errors always; warnings counted by kind, every one with --verbose, none
// with --quiet.
void report(const Diagnostics& diagnostics, const Options& options, std::ostream& err);

}  // namespace itembank
