#include "tools/results/command_line.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <sstream>
#include <string_view>

#include "console/failure.h"
#include "console/files.h"
#include "tools/results/formats.h"
#include "tools/results/student_loader.h"

#ifndef PROCTOR_VERSION
#define PROCTOR_VERSION "unknown"
#endif

namespace results {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCommand = "proctor results";

constexpr const char* kUsage =
    "usage: proctor results [--format text|csv|json|html] [--by-topic] [-o FILE]\n"
    "                       [--name NAME] DIR [[--name NAME] DIR]...\n";

constexpr const char* kHelp =
    "\n"
    "A class's results: for each student's test directory DIR (the directory\n"
    "that holds its PARMS.TXT), every section's figures, topics and items missed.\n"
    "\n"
    "  --format FORMAT  text (the default), csv, json or html\n"
    "  --by-topic       csv: one row per student and topic instead of per section\n"
    "  -o, --output FILE\n"
    "                   write the report to FILE instead of standard output\n"
    "  --name NAME      the name of the student whose DIR follows (default: the\n"
    "                   directory's own name)\n"
    "  -h, --help       this text\n"
    "  --version        the version\n"
    "\n"
    "A file that is missing or damaged is reported for its student and section,\n"
    "in the report and on standard error, and everything else is still written.\n"
    "Exit status: 0 when every file was read, 1 when some file was missing or\n"
    "damaged (or the report could not be written), 2 for a usage error.\n";

struct FormatName {
    std::string_view name;
    Format format;
};
constexpr std::array<FormatName, 4> kFormats = {
    {{"text", Format::Text}, {"csv", Format::Csv}, {"json", Format::Json}, {"html", Format::Html}}};

std::string directoryName(const std::string& path) {
    fs::path p(path);
    if (!p.has_filename()) p = p.parent_path();  // "ada/" names ada
    std::string name = p.filename().string();
    if (name.empty() || name == "." || name == "..")
        name = fs::absolute(p).lexically_normal().filename().string();
    return name.empty() ? path : name;
}

// Writes the whole report to FILE or not at all: a failure half-way leaves
// any old file as it was.
bool writeFileWhole(const std::string& path, const std::string& text, std::ostream& err) {
    try {
        proctor::TextWriter file(path);
        file.writeBytes(text);
        file.commit();
        return true;
    } catch (const proctor::Failure& failure) {
        err << kCommand << ": cannot write " << path << ": " << failure.what() << "\n";
        return false;
    }
}

void writeReport(std::ostream& out, const Options& options, const ClassResults& results) {
    switch (options.format) {
        case Format::Text:
            writeText(out, results);
            break;
        case Format::Csv:
            writeCsv(out, results, options.byTopic);
            break;
        case Format::Json:
            writeJson(out, results);
            break;
        case Format::Html:
            writeHtml(out, results);
            break;
    }
}

}  // namespace

Parsed parseOptions(const std::vector<std::string>& arguments) {
    Parsed parsed;
    Options& options = parsed.options;
    std::string pendingName;
    bool optionsEnded = false;
    bool formatGiven = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool hasValue = false;
        if (!optionsEnded && argument.rfind("--", 0) == 0) {
            const size_t equals = argument.find('=');
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
                argument = argument.substr(0, equals);
                hasValue = true;
            }
        }
        auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= arguments.size()) {
                parsed.error = "option '" + argument + "' needs a value";
                return false;
            }
            value = arguments[++i];
            return true;
        };
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            options.students.push_back(
                {argument, pendingName.empty() ? directoryName(argument) : pendingName});
            pendingName.clear();
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "-h" || argument == "--help") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--by-topic") {
            options.byTopic = true;
        } else if (argument == "--format") {
            if (!takeValue()) return parsed;
            const auto known = std::find_if(kFormats.begin(), kFormats.end(),
                                            [&](const FormatName& f) { return f.name == value; });
            if (known == kFormats.end()) {
                parsed.error = "unknown format '" + value + "' (text, csv, json or html)";
                return parsed;
            }
            options.format = known->format;
            formatGiven = true;
        } else if (argument == "-o" || argument == "--output") {
            if (!takeValue()) return parsed;
            if (value.empty()) {
                parsed.error = "option '" + argument + "' needs a file name";
                return parsed;
            }
            options.output = value;
        } else if (argument == "--name") {
            if (!takeValue()) return parsed;
            if (value.empty()) {
                parsed.error = "option '--name' needs a name";
                return parsed;
            }
            pendingName = value;
        } else {
            parsed.error = "unknown option '" + argument + "'";
            return parsed;
        }
    }
    if (options.help || options.version) return parsed;
    if (!pendingName.empty()) {
        parsed.error = "'--name " + pendingName + "' names no directory (put it before its DIR)";
    } else if (options.students.empty()) {
        parsed.error = "no student directory given";
    } else if (options.byTopic && formatGiven && options.format != Format::Csv) {
        parsed.error = "--by-topic goes with --format csv";
    } else if (options.byTopic && !formatGiven) {
        options.format = Format::Csv;
    }
    return parsed;
}

int runResults(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err) {
    const Parsed parsed = parseOptions(arguments);
    if (!parsed.error.empty()) {
        err << kCommand << ": " << parsed.error << "\n"
            << kUsage << "Try 'proctor results --help' for more.\n";
        return status::kUsage;
    }
    const Options& options = parsed.options;
    if (options.help) {
        out << kUsage << kHelp;
        return status::kRead;
    }
    if (options.version) {
        out << kCommand << " " << PROCTOR_VERSION << "\n";
        return status::kRead;
    }

    ClassResults results;
    for (const StudentDirectory& student : options.students)
        results.students.push_back(loadStudent(student.path, student.name));
    results.topics = classTopics(results.students);

    for (const StudentResults& student : results.students) {
        for (const Problem& problem : student.problems) {
            err << kCommand << ": " << student.name;
            if (problem.section > 0) err << ", section " << problem.section;
            err << ": " << problem.message << "\n";
        }
    }
    int exitStatus = results.hasProblems() ? status::kProblems : status::kRead;
    if (options.output.empty()) {
        writeReport(out, options, results);
        out.flush();
        if (!out) {
            err << kCommand << ": cannot write to standard output\n";
            exitStatus = status::kProblems;
        }
    } else {
        std::ostringstream text;
        writeReport(text, options, results);
        if (!writeFileWhole(options.output, text.str(), err)) exitStatus = status::kProblems;
    }
    return exitStatus;
}

}  // namespace results
