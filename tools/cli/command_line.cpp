// SPDX-License-Identifier: MIT
#include "tools/cli/command_line.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <sstream>

#include "tools/cli/nearest_name.h"

namespace proctor_cli {

namespace {

// CLI11 keeps names without their dashes; they are put back here so that the result compares
// directly with words as typed. A positional has neither kind of name and adds nothing.
std::vector<std::string> optionNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::Option* option : app.get_options()) {
        for (const std::string& name : option->get_lnames()) names.push_back("--" + name);
        for (const std::string& name : option->get_snames()) names.push_back("-" + name);
    }
    return names;
}

// The empty filter asks CLI11 for every declared command; get_subcommands() without an argument,
// as in chosen(), gives only the parsed ones.
std::vector<std::string> commandNames(const CLI::App& app) {
    std::vector<std::string> names;
    for (const CLI::App* command : app.get_subcommands({})) names.push_back(command->get_name());
    return names;
}

// A lone "-" counts as an ordinary word, not as an option.
bool isOptionWord(const std::string& word) {
    return word.size() > 1 && word[0] == '-';
}

// "--section=3" gives "--section"; without a '=' find returns npos and substr keeps the whole
// word. A short option comes back as it stands, with any value glued to it.
std::string nameBeforeValue(const std::string& word) {
    return word.rfind("--", 0) == 0 ? word.substr(0, word.find('=')) : word;
}

constexpr size_t kLineWidth = 80;

// The words of `text` from `column` on, wrapped at the screen's width,
// each line after the first under the first.
std::string wrapped(const std::string& text, size_t column) {
    std::string out;
    size_t lineLength = column;
    bool first = true;
    std::istringstream words(text);
    for (std::string word; words >> word;) {
        // The 1 is the space before the word: at length 75 a word of four letters ends at 80 and
        // stays, one of five moves down. A word too long for any line is never split, only put on
        // a line of its own.
        if (!first && lineLength + 1 + word.size() > kLineWidth) {
            out += "\n" + std::string(column, ' ');
            lineLength = column;
            first = true;
        }
        if (!first) {
            out += ' ';
            ++lineLength;
        }
        out += word;
        lineLength += word.size();
        first = false;
    }
    return out;
}

// "  NAME   what it is"; a long name on a line of its own.
std::string helpRow(const std::string& name, const std::string& description, size_t column) {
    std::string row = "  " + name;
    // At least one space must part name and description: at column 24 a name of 21 letters still
    // shares the line, one of 22 does not. The test also keeps the unsigned subtraction below from
    // wrapping round.
    if (row.size() + 1 > column) {
        row += "\n";
        row += std::string(column, ' ');
    } else {
        row += std::string(column - row.size(), ' ');
    }
    return row + wrapped(description, column) + "\n";
}

}  // namespace

std::string HelpFormatter::make_option(const CLI::Option* option, bool positional) const {
    return helpRow(make_option_name(option, positional) + make_option_opts(option),
                   make_option_desc(option), get_column_width());
}

std::string HelpFormatter::make_option_name(const CLI::Option* option, bool positional) const {
    std::string names = CLI::Formatter::make_option_name(option, positional);
    // The search resumes two places on, past the comma and the space just put in: "-o,--output"
    // becomes "-o, --output".
    for (size_t at = names.find(','); at != std::string::npos; at = names.find(',', at + 2)) {
        names.replace(at, 1, ", ");
    }
    return names;
}

std::string HelpFormatter::make_subcommand(const CLI::App* command) const {
    return helpRow(command->get_name(), command->get_description(), get_column_width());
}

std::string HelpFormatter::usageOf(const CLI::App* app) const {
    const auto found = usage_.find(app);
    return found != usage_.end() ? found->second : "usage: " + app->get_name() + "\n";
}

std::string HelpFormatter::make_usage(const CLI::App* app, std::string) const {
    return usageOf(app);
}

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode mode) const {
    if (mode == CLI::AppFormatMode::Sub) return make_expanded(app);
    std::ostringstream out;
    out << make_usage(app, name);
    // wrapped() splits on whitespace, so line breaks within the description itself are folded into
    // single spaces.
    if (!app->get_description().empty()) out << "\n" << wrapped(app->get_description(), 0) << "\n";
    out << make_groups(app, mode) << make_subcommands(app, mode);
    const std::string footer = make_footer(app);
    if (!footer.empty()) out << "\n" << footer;
    return out.str();
}

CommandLine::CommandLine(const std::string& tool, const std::string& usage,
                         const std::string& description)
    : formatter_(std::make_shared<HelpFormatter>()), app_(description, tool) {
    formatter_->label("OPTIONS", "options");
    formatter_->label("SUBCOMMANDS", "commands");
    formatter_->column_width(24);
    app_.formatter(formatter_);
    // This and the other defaults must be set before command() is called, since CLI11 hands them
    // to a subcommand when it is added. The call makes a new help option, so its group can only be
    // set afterwards.
    app_.set_help_flag("-h,--help", "show this help");
    // Words nobody takes are collected instead of thrown as an error, so that read() can word the
    // message itself.
    app_.allow_extras();
    app_.option_defaults()->group("options");
    app_.get_help_ptr()->group("options");
    formatter_->setUsage(&app_, usage);
}

CLI::App* CommandLine::command(const std::string& name, const std::string& usage,
                               const std::string& summary) {
    CLI::App* command = app_.add_subcommand(name, summary);
    command->group("commands");
    command->allow_extras();
    // CLI11 makes a subcommand's help flag before the inherited option defaults reach it, so its
    // group is set by hand.
    command->get_help_ptr()->group("options");
    formatter_->setUsage(command, usage);
    return command;
}

// Follows the first parsed command of each level down to the deepest. It also works after a parse
// that ended in help or an error, which is how parse() finds the command to report on.
const CLI::App& CommandLine::chosen() const {
    const CLI::App* app = &app_;
    while (!app->get_subcommands().empty()) app = app->get_subcommands().front();
    return *app;
}

std::string CommandLine::nameOf(const CLI::App& app) const {
    std::string name = app.get_name();
    for (const CLI::App* up = app.get_parent(); up != nullptr; up = up->get_parent()) {
        name = up->get_name() + " " + name;
    }
    return name;
}

std::string CommandLine::helpOf(const CLI::App& app) const {
    return formatter_->make_help(&app, app.get_name(), CLI::AppFormatMode::Normal);
}

int CommandLine::usageError(const CLI::App& where, const std::string& message,
                            std::ostream& err) const {
    const std::string name = nameOf(where);
    // Nothing is put between the usage lines and the hint, so the stored usage must end in a
    // newline.
    err << name << ": " << message << "\n"
        << formatter_->usageOf(&where) << "Try '" << name << " --help' for more.\n";
    return kUsageStatus;
}

std::string CommandLine::extrasMessage(const CLI::App& where, const std::string& extra) const {
    if (!isOptionWord(extra)) {
        // Only a level that has commands can be given an unknown one; elsewhere the word is just
        // an argument too many.
        if (where.get_subcommands({}).empty()) return "unexpected argument '" + extra + "'";
        std::string message = "unknown command \"" + extra + "\"";
        const std::string near = nearestName(extra, commandNames(where));
        if (!near.empty()) message += "; did you mean \"" + near + "\"?";
        return message;
    }
    const std::string name = nameBeforeValue(extra);
    std::string message = "unknown option '" + name + "'";
    // An option of another command says whose it is; given to the tool, an
    // option of one of its commands.
    const CLI::App* owner = where.get_parent() != nullptr ? where.get_parent() : &where;
    // An exact match in a sibling command is looked for before any similar name: "--section=3"
    // given to pack is reported as an option of unpack.
    for (const CLI::App* other : owner->get_subcommands({})) {
        if (other == &where) continue;
        for (const std::string& known : optionNames(*other)) {
            if (known == name) return message + " (an option of " + nameOf(*other) + ")";
        }
    }
    const std::string near = nearestName(name, optionNames(where));
    if (!near.empty()) message += "; did you mean '" + near + "'?";
    return message;
}

// Rewords only the error about a missing value and relies on CLI11's text starting with the
// option's name and ": ". Without that separator substr takes the whole text, no option is found
// by it, and the text is returned unchanged.
std::string CommandLine::mismatchMessage(const CLI::App& where, const CLI::ParseError& e,
                                         const std::vector<std::string>& args) const {
    const std::string what = e.what();
    const std::string option = what.substr(0, what.find(": "));
    const CLI::Option* known = where.get_option_no_throw(option);
    if (known == nullptr || what.find(" missing") == std::string::npos) return what;
    // Named as the user spelt it: -o, not --output.
    std::string spelt = option;
    // There is no break, so the last spelling wins: after "--output=x -o" the message names -o,
    // the one left without a value.
    for (const std::string& arg : args) {
        if (isOptionWord(arg) && known->check_name(nameBeforeValue(arg))) {
            spelt = nameBeforeValue(arg);
        }
    }
    const std::string type = known->get_type_name();
    return "option '" + spelt + "' needs " + (type == "N" || type == "S" ? "a number" : "a value");
}

namespace {

void collectValueNames(const CLI::App& app, std::set<std::string>& names) {
    for (const CLI::Option* option : app.get_options()) {
        // Options that can stand without a value, such as the help flag, must not swallow the next
        // word.
        if (option->get_positional() || option->get_expected_min() == 0) continue;
        for (const std::string& name : option->get_lnames()) names.insert("--" + name);
        for (const std::string& name : option->get_snames()) names.insert("-" + name);
    }
    // All commands share one set, so a name that takes a value in one command is joined in every
    // command.
    for (const CLI::App* command : app.get_subcommands({})) collectValueNames(*command, names);
}

// The word after an option that takes a value is its value, whatever it
// begins with ("--name -2", "-o -"): joined to the option, CLI11 reads it so.
std::vector<std::string> valuesJoined(const CLI::App& app, const std::vector<std::string>& args) {
    std::set<std::string> valueNames;
    collectValueNames(app, valueNames);
    std::vector<std::string> joined;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            joined.insert(joined.end(), args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
            break;
        }
        // "--name -2" becomes "--name=-2" and "-o -" becomes "-o-"; even a "--" right after such
        // an option is its value. An option standing last is left alone, so that CLI11 reports the
        // missing value. The empty check must come before the look at the first letter.
        if (valueNames.count(args[i]) > 0 && i + 1 < args.size() && !args[i + 1].empty() &&
            args[i + 1][0] == '-') {
            joined.push_back(args[i] + (args[i].rfind("--", 0) == 0 ? "=" : "") + args[i + 1]);
            ++i;
            continue;
        }
        joined.push_back(args[i]);
    }
    return joined;
}

}  // namespace

CommandLine::Reading CommandLine::read(const std::vector<std::string>& given) {
    Reading reading;
    const std::vector<std::string> args = valuesJoined(app_, given);
    // CLI11 hands the words after -- of a command up to the tool: they are
    // given to the command here, in order after its others.
    const auto mark = std::find(args.begin(), args.end(), "--");
    // CLI11's vector overload of parse() expects the words last to first: "pack a -- -c" is handed
    // over as {"a", "pack"}, while afterMark keeps {"-c"} in its own order.
    std::vector<std::string> reversed(std::make_reverse_iterator(mark), args.rend());
    std::vector<std::string> afterMark(mark == args.end() ? mark : mark + 1, args.end());
    try {
        // CallForHelp and ArgumentMismatch both derive from ParseError, so their handlers must
        // stand before its own.
        app_.parse(reversed);
    } catch (const CLI::CallForHelp&) {
        reading.help = true;
        return reading;
    } catch (const CLI::ArgumentMismatch& e) {
        reading.error = mismatchMessage(chosen(), e, args);
        return reading;
    } catch (const CLI::ParseError& e) {
        reading.error = e.what();
        return reading;
    }
    // The words no command took, the earliest command's first.
    std::vector<const CLI::App*> chain;
    for (const CLI::App* app = &chosen(); app != nullptr; app = app->get_parent()) {
        chain.insert(chain.begin(), app);
    }
    for (const CLI::App* app : chain) {
        // With false, only this command's own leftovers are returned, not those of its
        // subcommands, so the error is tied to the command that met the word.
        std::vector<std::string> extras = app->remaining(false);
        // The tool's own -- is kept among what it did not take.
        extras.erase(std::remove(extras.begin(), extras.end(), "--"), extras.end());
        if (!extras.empty()) {
            reading.error = extrasMessage(*app, extras.front());
            // In "--zzz pack a" the chosen command is pack, but it was the tool that did not know
            // the word; parse() reports there.
            errorAt_ = app;
            return reading;
        }
    }
    if (!afterMark.empty()) {
        // This comes after the parser has filled the vector, so the words land behind the earlier
        // ones. A command without addWords() has no vector, and its first such word becomes the
        // error.
        const auto words = words_.find(&chosen());
        if (words == words_.end()) {
            reading.error = "unexpected argument '" + afterMark.front() + "'";
        } else {
            words->second->insert(words->second->end(), afterMark.begin(), afterMark.end());
        }
    }
    return reading;
}

std::optional<int> CommandLine::parse(const std::vector<std::string>& args, std::ostream& out,
                                      std::ostream& err) {
    const Reading reading = read(args);
    if (reading.help) {
        out << helpOf(chosen());
        return 0;
    }
    if (!reading.error.empty()) {
        return usageError(errorAt_ != nullptr ? *errorAt_ : chosen(), reading.error, err);
    }
    return std::nullopt;
}

// The target is bound by reference and written during the parse, so it must outlive it. valueName
// is shown in the help and also decides whether mismatchMessage() asks for "a number" or "a
// value".
CLI::Option* addValue(CLI::App& app, const std::string& names, std::string& target,
                      const std::string& valueName, const std::string& description) {
    return app.add_option(names, target, description)
        ->type_name(valueName)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

CLI::Option* CommandLine::addWords(CLI::App& command, const std::string& name,
                                   std::vector<std::string>& target,
                                   const std::string& description) {
    // read() appends through this pointer, so the target must live as long as the command line is
    // read. A second call for the same command replaces the entry.
    words_[&command] = &target;
    return command.add_option(name, target, description);
}

}  // namespace proctor_cli
