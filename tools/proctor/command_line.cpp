// SPDX-License-Identifier: MIT
#include "tools/proctor/command_line.h"

#include <algorithm>
#include <map>

#include "tools/cli/command_line.h"
#include "tools/cli/nearest_name.h"

namespace proctor_cmd {
namespace {

// Written by hand, as is kNewUsage: an option added to addNewOptions has to be added to both texts
// as well.
constexpr const char* kUsage =
    "usage: proctor [DIR]\n"
    "       proctor new DIR [--force] [--from SOURCES...] [--title TEXT]\n"
    "                       [--per-section N] [--section-by category] [--students FILE]\n"
    "                       [--split | --draw N [--seed S]] [--verbose]\n"
    "                       [--encoding NAME] [--topic-level N]\n"
    "       proctor check DIR\n"
    "       proctor results ARGS...\n"
    "       proctor serve ARGS...\n"
    "       proctor --help | --version\n";

constexpr const char* kNewUsage =
    "usage: proctor new DIR [--force] [--from SOURCES...] [--title TEXT]\n"
    "                       [--per-section N] [--section-by category] [--students FILE]\n"
    "                       [--split | --draw N [--seed S]] [--verbose]\n"
    "                       [--encoding NAME] [--topic-level N]\n";

// The words of `proctor new`, as CLI11 reads them.
struct NewWords {
    // Takes every DIR word, not just one, so that checkNew can count them and name the extra one
    // in its message.
    std::vector<std::string> dirs;
    std::string draw, seed, encoding, topicLevel;  // each value is read from its occurrence
    bool verbose = false;
    // Passed on to the import as given, in order.
    std::map<const CLI::Option*, std::string> importOptions;
};

// Binds the options of `new` to their variables. Those for laying out the test go straight into
// `inv`; those for the import are also noted through `passed`, to be handed on later. CLI11 writes
// through these references while it parses, so `inv` and `words` must live until the parse is
// over.
void addNewOptions(proctor_cli::CommandLine& line, CLI::App& app, Invocation& inv,
                   NewWords& words) {
    line.addWords(app, "DIR", words.dirs);
    app.add_flag("-f,--force", inv.force, "lay out over a test that DIR already holds");
    // Bound to a vector, so one --from takes the words after it up to the next option: "--from
    // a.txt b.txt --force" gives two sources.
    app.add_option("--from", inv.from,
                   "pack the test from a source folder (what it lacks but the "
                   "items is made from templates), or import question files "
                   "(GIFT, Aiken, QTI) and pack those")
        ->type_name("SOURCE");
    proctor_cli::addValue(app, "--title", inv.title, "TEXT",
                          "the package title (menus, notices, logo, exit line)");
    proctor_cli::addValue(app, "--per-section", inv.perSection, "N",
                          "import: items a section (default 45)");
    proctor_cli::addValue(app, "--section-by", inv.sectionBy, "category",
                          "import: one section per category");
    proctor_cli::addValue(app, "--students", inv.students, "FILE",
                          "one test for each student of FILE (a name a line, or a CSV with a "
                          "name column) in DIR/NAME/");
    // Marks an option as one for the import, under its pointer. importOptionsInOrder looks the
    // same pointers up in the parse order, so an option left out here never reaches the import.
    const auto passed = [&](CLI::Option* option) {
        words.importOptions[option] = option->get_name();
    };
    // Kept in two places: as a word for the import, and as inv.split, which layOutTest reads
    // itself.
    passed(
        app.add_flag("--split", inv.split, "a bank too large for one test as DIR-1, DIR-2, ..."));
    passed(proctor_cli::addValue(app, "--draw", words.draw, "N",
                                 "... or N items drawn from each section [--seed S]"));
    passed(proctor_cli::addValue(app, "--seed", words.seed, "S", "the draw's seed"));
    passed(
        app.add_flag("--verbose", words.verbose, "list every warning of the import, none counted"));
    passed(proctor_cli::addValue(app, "--encoding", words.encoding, "NAME",
                                 "the imported files' encoding (itembank import --encoding)"));
    passed(proctor_cli::addValue(app, "--topic-level", words.topicLevel, "N",
                                 "topics from the last N parts of category paths"));
}

// The import's options in the order they were given, each with its value.
std::vector<std::string> importOptionsInOrder(const CLI::App& app, const NewWords& words) {
    // parse_order names an option once for each time it was given, while results() holds all its
    // values together; `used` counts how many of them are already taken. For "--draw 20 --seed 7
    // --draw=9" the results of --draw are 20 and 9: its first turn takes 20, its second 9, and the
    // list comes out as --draw 20 --seed 7 --draw 9.
    std::vector<std::string> options;
    std::map<const CLI::Option*, size_t> used;
    for (const CLI::Option* option : app.parse_order()) {
        const auto passed = words.importOptions.find(option);
        // Options such as --force or --title are already in the Invocation and are not repeated to
        // the import.
        if (passed == words.importOptions.end()) continue;
        options.push_back(passed->second);
        // A flag expects no value, so its name goes alone; an option with a value adds it as a
        // separate word, even when it was given with "=".
        if (option->get_expected_min() > 0) options.push_back(option->results().at(used[option]++));
    }
    return options;
}

// What the words of `proctor new` mean together.
std::string checkNew(Invocation& inv, const CLI::App& app, const NewWords& words,
                     const std::vector<std::string>& args) {
    // Returns the message of the first mistake found, or an empty string when the words fit
    // together. On the way it fills in inv.dir and inv.importOptions, which the parser does not
    // set.
    if (words.dirs.empty()) return "which directory? (proctor new DIR)";
    if (words.dirs.size() > 1) {
        return "one directory only (got '" + words.dirs[0] + "' and '" + words.dirs[1] + "')";
    }
    inv.dir = words.dirs.front();
    // Every source after the one --from: a second is a mistake, not more.
    const auto end = std::find(args.begin(), args.end(), "--");
    // Counted in the raw words, because inv.from is one list that does not show how many times
    // --from was given. Both spellings count, "--from a" and "--from=a"; after "--" a word is no
    // longer an option, so the count stops there.
    if (std::count_if(args.begin(), end, [](const std::string& arg) {
            return arg == "--from" || arg.rfind("--from=", 0) == 0;
        }) > 1) {
        return "--from is given once, with every source after it";
    }
    inv.importOptions = importOptionsInOrder(app, words);
    // Without --from there is nothing to import, so these options would have no effect. The
    // message names the first one given: "new t --split" gets "--split goes with --from FILE...".
    if (!inv.importOptions.empty() && inv.from.empty()) {
        return inv.importOptions.front() + " goes with --from FILE...";
    }
    return {};
}

}  // namespace

const std::vector<std::string>& commandNames() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> names = {"new", "check", "results", "serve"};
    return names;
}

std::optional<Invocation> readCommandLine(const std::vector<std::string>& args, std::ostream& out,
                                          std::ostream& err, int& status) {
    // `status` is set only where nullopt is returned; a caller that gets an Invocation must not
    // read it.
    Invocation inv;
    // The results tool reads its own words, --help too.
    if (!args.empty() && args.front() == "results") {
        inv.command = Command::Results;
        inv.passOn.assign(args.begin() + 1, args.end());
        return inv;
    }
    // So does the web server.
    if (!args.empty() && args.front() == "serve") {
        inv.command = Command::Serve;
        inv.passOn.assign(args.begin() + 1, args.end());
        return inv;
    }
    // Taken before the parser, to which the bare word would be a directory to run. A test in a
    // folder of that name is reached as ./version.
    if (!args.empty() && args.front() == "version") {
        inv.command = Command::Version;
        return inv;
    }
    std::vector<std::string> words = args;
    // Only the first word is rewritten, so "help" further on stays an ordinary word.
    if (!words.empty() && words.front() == "help") words.front() = "--help";

    proctor_cli::CommandLine line(
        "proctor", kUsage,
        "Runs the practice test in DIR (default: the current directory), lays out new tests, "
        "checks them and reads a class's results.");
    std::vector<std::string> dirs;
    line.addWords(line.app(), "DIR", dirs);
    bool version = false;
    line.app().add_flag("--version", version, "show the version");

    CLI::App* newCommand =
        line.command("new", kNewUsage, "lay out a fresh copy of the sample test in DIR");
    NewWords newWords;
    addNewOptions(line, *newCommand, inv, newWords);

    CLI::App* check = line.command("check", "usage: proctor check DIR\n",
                                   "say whether the test in DIR will run, file by file");
    std::vector<std::string> checked;
    line.addWords(*check, "DIR", checked);
    // When results or serve is the first word, the function has returned long before this. They
    // are declared here so that the parser knows their names and descriptions.
    line.command("results", "usage: proctor results ARGS...\n",
                 "the results tool (proctor results --help)");
    line.command("serve", "usage: proctor serve ARGS...\n",
                 "the class in a web browser (proctor serve --help)");
    line.app().footer(
        "'proctor COMMAND --help' shows the options of one command. A test's results stay in\n"
        "its directory. See proctor(1), proctor(5) and itembank(1).");

    // A value means that the parser has already answered, with a help or a usage error, and that
    // it is the exit status; no value means that the words were read and are still to be judged.
    if (const std::optional<int> done = line.parse(words, out, err)) {
        status = *done;
        return std::nullopt;
    }
    std::string error;
    // The chosen command is told by its address. When it is neither `new` nor `check`, the words
    // belong to the plain form: --version, or a directory to run.
    if (&line.chosen() == newCommand) {
        inv.command = Command::New;
        error = checkNew(inv, *newCommand, newWords, words);
    } else if (&line.chosen() == check) {
        inv.command = Command::Check;
        // No directory and several get the same message.
        if (checked.size() != 1) {
            error = "which test? (proctor check DIR)";
        } else {
            inv.dir = checked.front();
        }
    } else if (version) {
        inv.command = Command::Version;
    } else if (dirs.size() > 1) {
        error = "one directory only (got '" + dirs[0] + "' and '" + dirs[1] + "')";
        // A slip in a command's name reads as a directory.
        const std::string near = proctor_cli::nearestName(dirs[0], commandNames());
        if (!near.empty()) error += "; did you mean 'proctor " + near + "'?";
    } else if (dirs.size() == 1) {
        // With no word at all the defaults of Invocation stand: Run in ".".
        inv.dir = dirs.front();
    }
    if (!error.empty()) {
        status = line.usageError(error, err);
        return std::nullopt;
    }
    return inv;
}

}  // namespace proctor_cmd
