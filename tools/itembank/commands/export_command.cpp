// SPDX-License-Identifier: MIT
#include <filesystem>

#include "tools/itembank/commands/command.h"
#include "tools/itembank/commands/import_commands.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Writes item sources out in another format. exportCommand declares the options and hands back
// runExport, which checks the format and leaves reading, writing and the exit code to
// exportQuestions.
int runExport(const Options& options, std::ostream& err) {
    // exportQuestions writes QTI for whatever is not "gift", so a missing or mistyped format has
    // to be stopped here.
    if (options.format != "gift" && options.format != "qti") {
        throw UsageError("--format gift or --format qti is needed");
    }
    return exportQuestions(options.inputs, options.format, options.output, err);
}

}  // namespace

Command exportCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app =
        line.command("export", "usage: itembank export SOURCE... --format gift|qti -o OUT\n",
                     "write item sources as a GIFT file or a QTI 3.0 package (.zip)");
    addInputs(line, *app, options, "SOURCE", "the item sources");
    proctor_cli::addValue(*app, "--format", options.format, "gift|qti", "the format to write");
    addOutput(*app, options, "the GIFT file or the package to write");
    return {app, runExport, true};
}

}  // namespace itembank
