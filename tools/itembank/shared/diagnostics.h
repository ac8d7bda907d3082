// SPDX-License-Identifier: MIT
#pragma once
// What the tool reports: a message tied to a place in a file, printed as
// "file:line: message" (line 0: "file: message").

#include <ostream>
#include <string>
#include <vector>

namespace itembank {

struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
    bool warning = false;
    // Warnings of one kind are counted together ("choices have no
    // explanation"); empty: those of the same message.
    std::string kind;
};

// A kind of warning met more often than this is printed as one line that
// counts it, unless every message is asked for.
inline constexpr size_t kMostListed = 3;

class Diagnostics {
  public:
    void error(const std::string& file, int line, std::string message) {
        list_.push_back({file, line, std::move(message), false, {}});
    }
    void warning(const std::string& file, int line, std::string message) {
        list_.push_back({file, line, std::move(message), true, {}});
    }
    void warning(const std::string& file, int line, std::string message, std::string kind) {
        list_.push_back({file, line, std::move(message), true, std::move(kind)});
    }
    void add(Diagnostic diagnostic) { list_.push_back(std::move(diagnostic)); }
    bool hasErrors() const;
    const std::vector<Diagnostic>& list() const { return list_; }
    // Every diagnostic, one a line, in the order they were found.
    void print(std::ostream& out) const;
    // The same, except that a kind of warning met more than kMostListed
    // times is one line with its count where it was first met ("warning:
    // 412 choices have no explanation; --verbose lists them"), unless
    // `verbose`.
    void printCounted(std::ostream& out, bool verbose) const;

  private:
    std::vector<Diagnostic> list_;
};

std::string formatDiagnostic(const Diagnostic& diagnostic);

}  // namespace itembank
