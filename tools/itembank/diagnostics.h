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
};

class Diagnostics {
  public:
    void error(const std::string& file, int line, std::string message) {
        list_.push_back({file, line, std::move(message), false});
    }
    void warning(const std::string& file, int line, std::string message) {
        list_.push_back({file, line, std::move(message), true});
    }
    bool hasErrors() const;
    const std::vector<Diagnostic>& list() const { return list_; }
    // Every diagnostic, one a line, in the order they were found.
    void print(std::ostream& out) const;

  private:
    std::vector<Diagnostic> list_;
};

std::string formatDiagnostic(const Diagnostic& diagnostic);

}  // namespace itembank
