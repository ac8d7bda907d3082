// SPDX-License-Identifier: MIT
#include <filesystem>

#include "tools/itembank/commands/command.h"
#include "tools/itembank/source/folder_completion.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Runs "complete" on one source folder. completeCommand ties the command line to the shared
// Options, and runComplete reads them once parsing has filled them. completeSourceFolder does the
// writing; what it returns serves here only to tell the user which files came from templates and
// which were left out. Messages go to err, and the exit code is 1 when the diagnostics hold an
// error, else 0.
int runComplete(const Options& options, std::ostream& err) {
    // The size is tested first, so front() is not reached on an empty list.
    if (options.inputs.size() != 1 || !fs::is_directory(options.inputs.front())) {
        throw CommandError("itembank complete: give one source folder");
    }
    Diagnostics diagnostics;
    const Completion completion =
        completeSourceFolder(options.inputs.front(), options.output, options.title, diagnostics);
    // Printed before the error check, so warnings show on a successful run too.
    diagnostics.print(err);
    if (diagnostics.hasErrors()) return 1;
    const auto names = [](const std::vector<std::string>& list) {
        std::string joined;
        for (const std::string& name : list) joined += (joined.empty() ? "" : " ") + name;
        return joined;
    };
    const std::string& folder = options.inputs.front();
    if (!completion.lacking.empty()) {
        err << folder << " lacks " << names(completion.lacking) << ": made from the templates\n";
    }
    if (!completion.unused.empty()) {
        err << folder << ": " << names(completion.unused)
            << " not used: the results files are made fresh for each test\n";
    }
    return 0;
}

}  // namespace

Command completeCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app = line.command(
        "complete", "usage: itembank complete SRCDIR -o OUT [--title TEXT]\n",
        "write into OUT every file a test needs that SRCDIR lacks, fresh results files and its "
        "PARMS.TXT");
    addInputs(line, *app, options, "SRCDIR", "the source folder");
    addOutput(*app, options, "the directory to write into");
    proctor_cli::addValue(*app, "--title", options.title, "TEXT", "the package title");
    return {app, runComplete, true};
}

}  // namespace itembank
