// SPDX-License-Identifier: MIT
#pragma once
// The one command-line convention of the tools, on CLI11: every command
// answers --help with its usage lines first; a usage error goes to
// standard error as "TOOL COMMAND: what was wrong", the usage lines and
// where the help is, with status 2; an unknown option or command gets the
// nearest name ("did you mean ..."), and an option of another command is
// refused as that command's.

#include <CLI/CLI.hpp>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace proctor_cli {

constexpr int kUsageStatus = 2;

// A usage error a command finds once the words are read: a value out of
// range, options that do not go together. Its text is the message alone.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The help of every command: its usage lines, what it does, its options,
// its commands.
class HelpFormatter : public CLI::Formatter {
  public:
    void setUsage(const CLI::App* app, std::string lines) { usage_[app] = std::move(lines); }
    std::string usageOf(const CLI::App* app) const;
    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_help(const CLI::App* app, std::string name,
                          CLI::AppFormatMode mode) const override;
    std::string make_option(const CLI::Option* option, bool positional) const override;
    std::string make_option_name(const CLI::Option* option, bool positional) const override;
    std::string make_subcommand(const CLI::App* command) const override;

  private:
    std::map<const CLI::App*, std::string> usage_;
};

class CommandLine {
  public:
    // `usage`: the tool's usage lines, "usage: " and all, each ending in a
    // newline.
    CommandLine(const std::string& tool, const std::string& usage, const std::string& description);
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    CLI::App& app() { return app_; }
    CLI::App* command(const std::string& name, const std::string& usage,
                      const std::string& summary);

    // Reads `args` (without the program's name) and says nothing: whether
    // a help was asked for, or the usage error's message (of chosen()).
    struct Reading {
        bool help = false;
        std::string error;
    };
    Reading read(const std::vector<std::string>& args);

    // Reads `args` (without the program's name). Nothing: go on with what
    // was read. Otherwise the exit status, what is to be said said: 0 after
    // a help, 2 after a usage error.
    std::optional<int> parse(const std::vector<std::string>& args, std::ostream& out,
                             std::ostream& err);

    // The command the words chose (the tool itself when they chose none).
    const CLI::App& chosen() const;
    // "itembank pack", "proctor".
    std::string nameOf(const CLI::App& app) const;
    // Prints a usage error of `where` the convention's way; returns 2.
    int usageError(const CLI::App& where, const std::string& message, std::ostream& err) const;
    int usageError(const std::string& message, std::ostream& err) const {
        return usageError(chosen(), message, err);
    }
    std::string helpOf(const CLI::App& app) const;

    // The words of `command` that are not options, in order, after -- too.
    CLI::Option* addWords(CLI::App& command, const std::string& name,
                          std::vector<std::string>& target, const std::string& description = "");

  private:
    std::string extrasMessage(const CLI::App& where, const std::string& extra) const;
    std::string mismatchMessage(const CLI::App& where, const CLI::ParseError& e,
                                const std::vector<std::string>& args) const;

    std::shared_ptr<HelpFormatter> formatter_;
    std::map<const CLI::App*, std::vector<std::string>*> words_;
    const CLI::App* errorAt_ = nullptr;  // a command whose words another did not take
    CLI::App app_;
};

// An option of one value, given again: the last one counts.
CLI::Option* addValue(CLI::App& app, const std::string& names, std::string& target,
                      const std::string& valueName, const std::string& description);

}  // namespace proctor_cli
