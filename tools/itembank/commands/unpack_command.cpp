// SPDX-License-Identifier: MIT
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "common/section_digit.h"
#include "common/section_format.h"
#include "console/failure.h"
#include "console/files.h"
#include "tools/itembank/commands/command.h"
#include "tools/itembank/shared/whole_file.h"

namespace itembank {

namespace fs = std::filesystem;

namespace {

// A failure's text names the file it happened in; the message names it
// already, in front.
std::string withoutName(std::string text, const std::string& name) {
    // Only the first ": name" is cut out, so with the name a.dat "cannot open: a.dat" becomes
    // "cannot open". A text without it comes back unchanged.
    const std::string named = ": " + name;
    if (const size_t at = text.find(named); at != std::string::npos) text.erase(at, named.size());
    return text;
}

// One section's files read back into a source text.
std::string unpackSection(const std::string& indexPath, const std::string& dataPath, char digit,
                          std::ostream& err) {
    proctor::SectionIndex index;
    try {
        proctor::TextReader reader(indexPath);
        index = proctor::readSectionIndex(reader);
    } catch (const proctor::Failure& failure) {
        // An index that ends too early gets a message of its own; other failures keep their text,
        // less the file name.
        if (failure.number() == proctor::err::kInputPastEnd) {
            throw CommandError(indexPath +
                               ": the file ends before its eighth line (error 62, input past end "
                               "of file)");
        }
        throw CommandError(indexPath + ": " + withoutName(failure.what(), indexPath));
    }
    // The count comes from the file and drives the reading loop below, so it is checked before the
    // data file is opened.
    if (index.itemCount > proctor::limits::kItems) {
        throw CommandError(indexPath + ":2: item count " + std::to_string(index.itemCount) +
                           " is more than 45");
    }
    std::vector<proctor::ItemRecord> items;
    // Read as the engine reads it: only what the items need, never the
    // whole file.
    std::unique_ptr<proctor::ByteReader> reader;
    // Opening has a try of its own, so that a file that cannot be opened is not reported as a
    // fault in the phrase table.
    try {
        reader = std::make_unique<proctor::ByteReader>(dataPath);
    } catch (const proctor::Failure& failure) {
        throw CommandError(dataPath + ": " + withoutName(failure.what(), dataPath));
    }
    try {
        proctor::FileByteSource source(*reader);
        // One source and one budget serve the phrase table and all the items. The order of reading
        // matters: the table comes first in the file, and the items need its phrases.
        proctor::SectionBudget budget;
        const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
        for (int k = 1; k <= index.itemCount; ++k) {
            try {
                items.push_back(proctor::readItemRecord(source, phrases, budget));
            } catch (const proctor::Failure& failure) {
                // The item's number, counted from 1, is added here, because the handler further
                // down would blame the phrase table.
                throw CommandError(dataPath + ": item " + std::to_string(k) + ": " +
                                   failure.what());
            }
        }
        // Left-over bytes are only a warning: the items the index counts have all been read by
        // then, and the source is still written.
        if (!reader->atEnd()) {
            err << dataPath << ": warning: bytes after item " << index.itemCount
                << " are not read\n";
        }
    } catch (const proctor::Failure& failure) {
        throw CommandError(dataPath + ": phrase table: " + failure.what());
    }
    // The digit 0 stands for section 10, since a file's ending has room for one digit; '7' gives
    // 7.
    const int section = digit == '0' ? 10 : digit - '0';
    try {
        return writeItemSource(section, index.title, items);
    } catch (const std::invalid_argument& e) {
        // Items that could be read may still be refused as source text; that is reported against
        // the data file they came from.
        throw CommandError(dataPath + ": " + e.what());
    }
}

// The section --section names, or nothing for all.
std::optional<int> sectionOption(const std::string& text) {
    if (text.empty()) return std::nullopt;
    int n = 0;
    try {
        size_t used = 0;
        n = std::stoi(text, &used);
        // stoi stops at the first character that is not part of a number: "3x" gives 3 with one
        // character used of two, and the length test refuses it. The exception thrown here and
        // stoi's own for no number or one too large end in the same handler, so all give one
        // message.
        if (used != text.size() || n < 1 || n > 10) throw std::invalid_argument(text);
    } catch (const std::exception&) {
        throw UsageError("--section \"" + text + "\" is not a section number (1-10)");
    }
    return n;
}

int runUnpack(const Options& options, std::ostream& err) {
    const std::optional<int> section = sectionOption(options.section);
    if (options.inputs.size() != 1) throw UsageError("give one directory");
    const std::string& dir = options.inputs.front();
    if (!fs::is_directory(dir)) throw CommandError(dir + ": not a directory");
    struct Found {
        char digit;
        std::string index, data;
    };
    std::vector<Found> found;
    for (char digit = '0'; digit <= '9'; ++digit) {
        // The digits run from 0, so section 10 is unpacked before section 1.
        if (section && proctor::sectionDigit(*section) != digit) continue;
        const auto index = findFile(dir, std::string("SECTIDX.") + digit);
        const auto data = findFile(dir, std::string("SECTDAT.") + digit);
        // Only a full pair counts. When all sections are asked for, a digit with just one of its
        // two files is passed over without a message.
        if (index && data) found.push_back({digit, *index, *data});
    }
    // For a section asked for by number the message is more exact: it tells a missing half of the
    // pair from a section that is not there at all.
    if (found.empty() && section) {
        const char digit = proctor::sectionDigit(*section);
        const std::string index = std::string("SECTIDX.") + digit;
        const std::string data = std::string("SECTDAT.") + digit;
        const bool hasIndex = findFile(dir, index).has_value();
        const bool hasData = findFile(dir, data).has_value();
        if (hasIndex != hasData) {
            throw CommandError(dir + ": " + (hasIndex ? index : data) + " is there but not " +
                               (hasIndex ? data : index));
        }
        throw CommandError(dir + ": no " + index + " or " + data);
    }
    if (found.empty()) throw CommandError(dir + ": no SECTIDX.d and SECTDAT.d pair found");
    // A single pair goes into a file named by the output path, unless a directory of that name
    // exists already. Two or more pairs need a directory, which is made if necessary.
    const bool intoDirectory = found.size() > 1 || fs::is_directory(options.output);
    if (intoDirectory) makeDirectory(options.output);
    for (const Found& f : found) {
        // Each section is written before the next is read, so a failure in a later one leaves the
        // earlier sources in place.
        const std::string text = unpackSection(f.index, f.data, f.digit, err);
        const std::string path =
            intoDirectory
                ? joinPath(options.output, std::string("section") +
                                               (f.digit == '0' ? "10" : std::string(1, f.digit)) +
                                               ".items")
                : options.output;
        if (intoDirectory) {
            writeFileInFolder(path, text);
        } else {
            writeDosFile(path, text);
        }
    }
    return 0;
}

}  // namespace

Command unpackCommand(proctor_cli::CommandLine& line, Options& options) {
    CLI::App* app =
        line.command("unpack", "usage: itembank unpack DIR -o OUT [--section N]\n",
                     "turn the SECTIDX.d/SECTDAT.d pairs of DIR back into item sources");
    addInputs(line, *app, options, "DIR", "the test's directory");
    addOutput(*app, options,
              "the directory to write the sources into (or, for one section, the file)");
    // The value is kept as text here; its range is checked when the command runs.
    proctor_cli::addValue(*app, "--section", options.section, "N", "only section N (1-10)");
    return {app, runUnpack, true};
}

}  // namespace itembank
