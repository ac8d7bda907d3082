#include "tools/proctor/command_line.h"

namespace proctor_cmd {
namespace {

bool isOption(const std::string& arg) { return arg.size() > 1 && arg[0] == '-'; }

std::optional<Invocation> readNew(const std::vector<std::string>& args, std::string& error) {
    Invocation inv;
    inv.command = Command::New;
    bool haveDir = false;
    bool readingFrom = false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--force" || arg == "-f") {
            inv.force = true;
            readingFrom = false;
        } else if (arg == "--from") {
            if (!inv.from.empty() || readingFrom) {
                error = "new: --from is given once, with every source after it";
                return std::nullopt;
            }
            readingFrom = true;
        } else if (arg == "--encoding" || arg == "--topic-level") {
            if (i + 1 >= args.size()) {
                error = "new: " + arg + " needs a value";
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
    if (readingFrom && inv.from.empty()) {
        error = "new: --from needs a source folder or item files";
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
    if (first == "results") {
        inv.command = Command::Results;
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
           "       proctor new DIR [--force] [--from SOURCES...]\n"
           "                       [--encoding NAME] [--topic-level N]\n"
           "       proctor results ARGS...\n"
           "       proctor --help | --version\n"
           "\n"
           "  proctor [DIR]      run the practice test in DIR (default: the current directory)\n"
           "  new DIR            lay out a fresh copy of the sample test in DIR\n"
           "    --from SRCDIR    ... or pack the test from a folder of sources\n"
           "    --from FILE...   ... or import item files and pack those\n"
           "    --encoding NAME  the imported files' encoding (itembank import --encoding)\n"
           "    --topic-level N  topics from the last N parts of category paths\n"
           "    --force          lay out over a test that DIR already holds\n"
           "  results ARGS...    the results tool (proctor results --help)\n"
           "  -h, --help         show this help\n"
           "  --version          show the version\n"
           "\n"
           "A test's results stay in its directory. See proctor(1), proctor(5) and itembank(1).\n";
}

}  // namespace proctor_cmd
