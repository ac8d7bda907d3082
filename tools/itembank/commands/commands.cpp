// SPDX-License-Identifier: MIT
#include "tools/itembank/commands/commands.h"

#include "console/printable_text.h"
#include "tools/cli/command_line.h"
#include "tools/itembank/commands/command.h"

namespace itembank {

namespace {

// Takes one command line from its words to an exit status. runItembank puts an escaping buffer in
// front of both streams, so what runCommandLine and the commands print passes through it.
// runCommandLine registers the commands against a single Options object, lets the parse fill it,
// finds the command chosen and calls its run function, turning what that throws into a message and
// a status.
constexpr const char* kUsage = "usage: itembank COMMAND ARGS...\n";
constexpr const char* kDescription =
    "Builds the section files of a test from readable item sources, and back.";
constexpr const char* kFooter =
    "'itembank COMMAND --help' shows the options of one command.\n"
    "Errors are printed as FILE:LINE: MESSAGE; the exit status is 1 on any error, 2 for\n"
    "a usage error. The source format is described in itembank(1) and, in full, in\n"
    "FORMAT.md among the installed documents (share/doc/proctor/ under the\n"
    "installation prefix).";

int runCommandLine(std::vector<std::string> args, std::ostream& out, std::ostream& err) {
    // Only the first word is treated so: a source named "help" after a command stays a source.
    if (!args.empty() && args.front() == "help") args.front() = "--help";
    proctor_cli::CommandLine line("itembank", kUsage, kDescription);
    bool version = false;
    line.app().add_flag("--version", version, "show the version");
    Options options;
    const Command commands[] = {
        packCommand(line, options),     unpackCommand(line, options), checkCommand(line, options),
        completeCommand(line, options), textCommand(line, options),   importCommand(line, options),
        exportCommand(line, options),
    };
    line.app().footer(kFooter);  // the tool's, after the commands took theirs
    if (args.empty()) {
        err << line.helpOf(line.app());
        return proctor_cli::kUsageStatus;
    }
    // A status here means the line is already dealt with, by help or by a usage error, and no
    // command may run.
    if (const std::optional<int> status = line.parse(args, out, err)) return *status;
    if (version) {
        out << "itembank " << PROCTOR_VERSION << "\n";
        return 0;
    }
    const Command* command = nullptr;
    for (const Command& c : commands) {
        // Commands are told apart by the address of their CLI::App, not by name.
        if (c.app == &line.chosen()) command = &c;
    }
    if (command == nullptr) return line.usageError("which command?", err);
    try {
        // Inputs are asked for before -o, so a bare "pack" is told "nothing to read". A --test
        // directory counts as input.
        if (options.inputs.empty() && options.test.empty()) throw UsageError("nothing to read");
        if (command->needsOutput && options.output.empty()) throw UsageError("-o is needed");
        return command->run(options, err);
    } catch (const UsageError& e) {
        return line.usageError(e.what(), err);
    } catch (const std::runtime_error& e) {
        // CommandError and unreadable files: the message names the file or
        // the command.
        err << e.what() << "\n";
        return 1;
    }
}

}  // namespace

int runItembank(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Messages quote source lines, names and arguments: whatever bytes they
    // hold reach the terminal as visible escapes.
    proctor::PrintableLines printableOut(out);
    proctor::PrintableLines printableErr(err);
    // The streams only point to the buffers above, which are declared first and so outlive them.
    std::ostream safeOut(&printableOut);
    std::ostream safeErr(&printableErr);
    return runCommandLine(args, safeOut, safeErr);
}

}  // namespace itembank
