// SPDX-License-Identifier: MIT
#include <cctype>
#include <filesystem>
#include <map>

#include "console/files.h"
#include "tools/itembank/commands/command.h"
#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/whole_file.h"
#include "tools/itembank/source/folder_completion.h"
#include "tools/itembank/source/results_fit.h"
#include "tools/itembank/source/text_file_check.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// Reads, converts and checks every input in memory first, and writes only when no error was found,
// so one bad file keeps all the others from being written too.
int runText(const Options& options, std::ostream& err) {
    Diagnostics diagnostics;
    struct Output {
        std::string name, source, bytes;
    };
    // Keyed by the DOS name: the programs open files without regard to case, so LOGO and
    // logo are one file to them.
    std::map<std::string, Output> outputs;
    for (const std::string& file : options.inputs) {
        std::string bytes;
        const std::string text = readWholeFile(file);
        const std::string name = fs::path(file).filename().string();
        if (dosTextFile(text, file, diagnostics, bytes)) {
            checkTextFile(name, readTextLines(bytes), file, diagnostics);
        }
        std::string dosName = name;
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes from 128 up can be. The file is still written under its name as given; only
        // the key is upper-cased.
        for (char& c : dosName) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // emplace keeps the entry already there, so the first file holds the name and a later one
        // is only reported. With a/logo and then b/LOGO, the second gets "writes LOGO (one DOS
        // name with logo) as a/logo does".
        const auto [it, fresh] = outputs.emplace(dosName, Output{name, file, bytes});
        if (!fresh) {
            const std::string aside =
                it->second.name == name ? "" : " (one DOS name with " + it->second.name + ")";
            diagnostics.error(file, 0,
                              "writes " + name + aside + " as " + it->second.source + " does");
        }
    }
    // Results files are measured against the PARMS.TXT given with them, or
    // else the one beside them.
    const auto givenParms = outputs.find("PARMS.TXT");
    // This waits until all inputs are in the map, so a PARMS.TXT counts wherever it stands among
    // the arguments.
    for (const auto& [dosName, output] : outputs) {
        if (!isResultsFile(dosName)) continue;
        const std::string parms =
            givenParms != outputs.end()
                ? givenParms->second.source
                : findFile(directoryOf(output.source), "PARMS.TXT").value_or("");
        TestCounts counts;
        // Without readable counts there is nothing to measure against: the check is passed over,
        // and what was found in PARMS.TXT is not reported from here.
        Diagnostics ignored;
        if (!parms.empty() && readTestCounts(parms, counts, ignored)) {
            checkResultsFit(output.source, counts, parms, diagnostics);
        }
    }
    diagnostics.print(err);
    // Warnings have been printed by now and do not stop the writing.
    if (diagnostics.hasErrors()) return 1;
    makeDirectory(options.output);
    for (const auto& [dosName, output] : outputs) {
        writeFileInFolder(joinPath(options.output, output.name), output.bytes);
    }
    return 0;
}

}  // namespace

Command textCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app =
        line.command("text", "usage: itembank text FILE... -o DIR\n",
                     "convert UTF-8 text files to DOS files (code page 437, CR LF) in DIR");
    addInputs(line, *app, options, "FILE", "the UTF-8 text files");
    addOutput(*app, options, "the directory to write the DOS files into");
    return {app, runText, true};
}

}  // namespace itembank
