// SPDX-License-Identifier: MIT
#include <filesystem>

#include "console/change_set.h"
#include "tools/itembank/commands/command.h"
#include "tools/itembank/source/test_check.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Checks either a test directory already laid out or a list of item sources, and turns what was
// found into an exit status. checkCommand ties the words of the command line to the shared Options
// and hands runCheck back as the function to call once they are parsed. Both ways collect into a
// Diagnostics, and warnings alone leave the status at 0.
int runCheck(const Options& options, std::ostream& err) {
    Diagnostics diagnostics;
    if (!options.test.empty()) {
        // Thrown before the directory is touched, so a mixed command line ends as a usage error
        // with status 2 and changes nothing on disk.
        if (!options.inputs.empty()) {
            throw UsageError("--test DIR checks a laid-out test; give no sources with it");
        }
        if (!fs::is_directory(options.test))
            throw CommandError(options.test + ": no such directory");
        const std::string shown = options.shownAs.empty() ? options.test : options.shownAs;
        // A change left half made is finished first, as the programs do.
        proctor::recoverChanges(options.test);
        checkLaidOutTest(options.test, shown, diagnostics);
        diagnostics.print(err);
        int errors = 0;
        // Warnings add nothing: two warnings and one error give "1 fault" and status 1.
        for (const Diagnostic& d : diagnostics.list()) errors += d.warning ? 0 : 1;
        if (errors == 0) {
            err << shown << ": the test will run\n";
        } else {
            err << shown << ": the test will not run (" << errors
                << (errors == 1 ? " fault" : " faults") << " above)\n";
        }
        return errors == 0 ? 0 : 1;
    }
    loadAndCheck(options, diagnostics);
    report(diagnostics, options, err);
    return diagnostics.hasErrors() ? 1 : 0;
}

}  // namespace

Command checkCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app = line.command(
        "check",
        "usage: itembank check SOURCE... [--parms FILE] [--data DIR] [--verbose|--quiet]\n"
        "       itembank check --test DIR [--shown-as NAME]\n",
        // No option named here: the completion reads the tool's help for its options.
        "report every item that would not show as written, or whether a laid-out test will "
        "run, file by file");
    addInputs(line, *app, options, "SOURCE", "the item sources");
    addSourceChecks(*app, options);
    proctor_cli::addValue(*app, "--test", options.test, "DIR",
                          "the laid-out test in DIR (its DOS files)");
    proctor_cli::addValue(*app, "--shown-as", options.shownAs, "NAME",
                          "with --test: the name the test's files go by in messages");
    // The false is needsOutput: check has no output file, so the command line does not ask for -o.
    return {app, runCheck, false};
}

}  // namespace itembank
