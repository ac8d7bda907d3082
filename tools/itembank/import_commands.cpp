/*
 * Turns question files into a source folder and source files back into an exchange format. On
 * import every input adds to one shared log of items, warnings and skips, and the folder is
 * written only after the last input has been tried. An export reads its sources first and writes
 * nothing if they have errors.
 */
#include "tools/itembank/import_commands.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "tools/itembank/aiken_reader.h"
#include "tools/itembank/cp437_text.h"
#include "tools/itembank/gift_reader.h"
#include "tools/itembank/gift_writer.h"
#include "tools/itembank/import_bounds.h"
#include "tools/itembank/import_folder.h"
#include "tools/itembank/qti_reader.h"
#include "tools/itembank/qti_writer.h"
#include "tools/itembank/source_reader.h"
#include "tools/itembank/whole_file.h"

namespace itembank {

namespace {

namespace fs = std::filesystem;

// Keeps the dot and only the last extension: "Bank.GIFT" gives ".gift", a name without one gives
// "". The lambda takes unsigned char because std::tolower is undefined for negative values.
std::string lowerExtension(const std::string& file) {
    std::string ext = fs::path(file).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return ext;
}

void readInput(const std::string& file, ImportLog& log) {
    const std::string ext = lowerExtension(file);
    // readQti opens the path itself; the text readers below get content already read here.
    if (ext == ".zip" || ext == ".xml" || ext == ".qti") {
        readQti(file, log);
        return;
    }
    const std::string text = readImportFile(file);
    // A .gift file is never tested for Aiken and a .aiken file is always taken as such. Any other
    // name, say quiz.txt, goes by looksLikeAiken and falls back to GIFT.
    if (ext == ".aiken" || (ext != ".gift" && looksLikeAiken(text))) {
        readAiken(file, text, log);
    } else {
        readGift(file, text, log);
    }
}

}  // namespace

ImportOutcome importQuestions(const ImportRequest& request, std::ostream& err) {
    ImportLog log;
    ImportOutcome outcome;
    for (const std::string& file : request.inputs) {
        try {
            readInput(file, log);
        } catch (const TooManyItems& e) {
            // Past the bound nothing is written, whatever was read before.
            err << visibleText(e.what()) << "\n";
            return outcome;
        } catch (const std::runtime_error& e) {
            // A failed input does not end the loop: the remaining inputs are still read, and the
            // items they log are imported.
            err << visibleText(e.what()) << "\n";
        }
    }
    for (const std::string& line : log.warnings) err << line << "\n";
    for (const std::string& line : log.skips) err << line << "\n";
    const std::string counts = std::to_string(log.items.size()) +
                               (log.items.size() == 1 ? " item" : " items") + " imported, " +
                               std::to_string(log.skips.size()) + " skipped";
    if (log.items.empty()) {
        err << counts << "\n";
        return outcome;
    }
    ImportLayout layout;
    layout.perSection = request.perSection;
    layout.byCategory = request.byCategory;
    layout.title = request.title;
    // Declared outside the try so that whatever was gathered before a throw can still be printed
    // in the handler.
    Diagnostics diagnostics;
    SourceFolder folder;
    try {
        folder = writeImportedFolder(log, layout, request.output, diagnostics);
    } catch (const std::runtime_error& e) {
        diagnostics.print(err);
        // Nothing was written: no count of items "imported".
        err << visibleText(e.what()) << "\n";
        return outcome;
    }
    diagnostics.print(err);
    outcome.itemFiles = folder.itemFiles;
    outcome.parms = (fs::path(request.output) / "PARMS.TXT").string();
    outcome.summary = counts + " (" + std::to_string(folder.itemFiles.size()) +
                      (folder.itemFiles.size() == 1 ? " section" : " sections") + " in " +
                      request.output + ")";
    return outcome;
}

int exportQuestions(const std::vector<std::string>& sources, const std::string& format,
                    const std::string& output, std::ostream& err) {
    Diagnostics diagnostics;
    const ImportLog test = readTestSources(sources, diagnostics);
    diagnostics.print(err);
    // Tested after printing, so the messages are seen either way; status 1 is returned before the
    // output is touched.
    if (diagnostics.hasErrors()) return 1;
    if (format == "gift") {
        writeDosFile(output, writeGift(test));
    } else {
        writeQtiPackage(test, output);
    }
    err << test.items.size() << " items exported to " << output << "\n";
    return 0;
}

}  // namespace itembank
