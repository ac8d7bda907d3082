#include "tools/proctor/command_line.h"

namespace proctor_cmd {
namespace {

bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::optional<Invocation> readNew(const std::vector<std::string>& args, std::string& error) {
    Invocation inv;
    inv.command = Command::New;
    bool haveDir = false;
    bool readingFrom = false;
    bool sawFrom = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        std::string* value = arg == "--title"         ? &inv.title
                             : arg == "--per-section" ? &inv.perSection
                             : arg == "--section-by"  ? &inv.sectionBy
                             : arg == "--students"    ? &inv.students
                                                      : nullptr;
        if (value != nullptr) {
            if (i + 1 >= args.size()) {
                error = "new: " + arg + " needs a value";
                return std::nullopt;
            }
            *value = args[++i];
            readingFrom = false;
        } else if (arg == "--force" || arg == "-f") {
            inv.force = true;
            readingFrom = false;
        } else if (arg == "--from") {
            if (!inv.from.empty() || readingFrom) {
                error = "new: --from is given once, with every source after it";
                return std::nullopt;
            }
            readingFrom = true;
            sawFrom = true;
        } else if (arg == "--split" || arg == "--verbose") {
            inv.importOptions.push_back(arg);
            inv.split = inv.split || arg == "--split";
            readingFrom = false;
        } else if (arg == "--draw" || arg == "--seed" || arg == "--encoding" ||
                   arg == "--topic-level") {
            if (i + 1 >= args.size()) {
                const bool number = arg == "--draw" || arg == "--seed";
                error = "new: " + arg + (number ? " needs a number" : " needs a value");
                return std::nullopt;
            }
            inv.importOptions.insert(inv.importOptions.end(), {arg, args[++i]});
            readingFrom = false;
        } else if (isOption(arg)) {
            error = "new: unknown option '" + arg + "'";
            return std::nullopt;
        } else if (readingFrom) {
            inv.from.push_back(arg);
        } else if (!haveDir) {
            inv.dir = arg;
            haveDir = true;
        } else {
            error = "new: one directory only (got '" + inv.dir + "' and '" + arg + "')";
            return std::nullopt;
        }
    }
    if (!haveDir) {
        error = "new: which directory? (proctor new DIR)";
        return std::nullopt;
    }
    if (sawFrom && inv.from.empty()) {
        error = "new: --from needs a source folder or item files";
        return std::nullopt;
    }
    if (!inv.importOptions.empty() && inv.from.empty()) {
        error = "new: " + inv.importOptions.front() + " goes with --from FILE...";
        return std::nullopt;
    }
    return inv;
}

}  // namespace

std::optional<Invocation> readCommandLine(const std::vector<std::string>& args, std::string& error) {
    Invocation inv;
    if (args.empty()) return inv;
    const std::string& first = args[0];
    if (first == "-h" || first == "--help" || first == "help") {
        inv.command = Command::Help;
        return inv;
    }
    if (first == "--version" || first == "version") {
        inv.command = Command::Version;
        return inv;
    }
    if (first == "new") return readNew(args, error);
    if (first == "check") {
        if (args.size() != 2 || isOption(args[1])) {
            error = "check: which test? (proctor check DIR)";
            return std::nullopt;
        }
        inv.command = Command::Check;
        inv.dir = args[1];
        return inv;
    }
    if (first == "results") {
        inv.command = Command::Results;
        inv.passOn.assign(args.begin() + 1, args.end());
        return inv;
    }
    if (first == "serve") {
        inv.command = Command::Serve;
        inv.passOn.assign(args.begin() + 1, args.end());
        return inv;
    }
    if (first == "--") {
        if (args.size() > 2) {
            error = "one directory only";
            return std::nullopt;
        }
        if (args.size() == 2) inv.dir = args[1];
        return inv;
    }
    if (isOption(first)) {
        error = "unknown option '" + first + "'";
        return std::nullopt;
    }
    if (args.size() > 1) {
        error = "one directory only (got '" + first + "' and '" + args[1] + "')";
        return std::nullopt;
    }
    inv.dir = first;
    return inv;
}

std::string usageText() {
    return "usage: proctor [DIR]\n"
           "       proctor new DIR [--force] [--from SOURCES...] [--title TEXT]\n"
           "                       [--per-section N] [--section-by category] [--students FILE]\n"
           "                       [--split | --draw N [--seed S]] [--verbose]\n"
           "                       [--encoding NAME] [--topic-level N]\n"
           "       proctor check DIR\n"
           "       proctor results ARGS...\n"
           "       proctor serve ARGS...\n"
           "       proctor --help | --version\n"
           "\n"
           "  proctor [DIR]      run the practice test in DIR (default: the current directory)\n"
           "  new DIR            lay out a fresh copy of the sample test in DIR\n"
           "    --from SRCDIR    ... or pack the test from a folder of sources; what it\n"
           "                     lacks but the items is made from templates\n"
           "    --from FILE...   ... or import question files (GIFT, Aiken, QTI) and pack\n"
           "                     those\n"
           "    --encoding NAME  the imported files' encoding (itembank import --encoding)\n"
           "    --topic-level N  topics from the last N parts of category paths\n"           "    --force          lay out over a test that DIR already holds\n"
           "    --split          a bank too large for one test as DIR-1, DIR-2, ...\n"
           "    --draw N         ... or N items drawn from each section [--seed S]\n"
           "    --verbose        list every warning of the import, none counted\n"
           "    --title TEXT     the package title (menus, notices, logo, exit line)\n"
           "    --per-section N  import: items a section (default 45)\n"
           "    --section-by category  import: one section per category\n"
           "    --students FILE  one test for each student of FILE (a name a line, or a\n"
           "                     CSV with a name column) in DIR/NAME/\n"
           "  check DIR          say whether the test in DIR will run, file by file\n"
           "  results ARGS...    the results tool (proctor results --help)\n"
           "  serve ARGS...      the class in a web browser (proctor serve --help)\n"
           "  -h, --help         show this help\n"
           "  --version          show the version\n"
           "\n"
           "A test's results stay in its directory. See proctor(1), proctor(5) and itembank(1).\n";
}

}  // namespace proctor_cmd
