// SPDX-License-Identifier: MIT
#include "tools/itembank/shared/diagnostics.h"

#include <algorithm>
#include <map>

namespace itembank {

namespace {

// The prefixes keep a message apart from a kind that happens to have the same text.
std::string groupOf(const Diagnostic& d) {
    return d.kind.empty() ? "message: " + d.message : "kind: " + d.kind;
}

}  // namespace

bool Diagnostics::hasErrors() const {
    return std::any_of(list_.begin(), list_.end(), [](const Diagnostic& d) { return !d.warning; });
}

void Diagnostics::print(std::ostream& out) const {
    for (const Diagnostic& d : list_) out << formatDiagnostic(d) << '\n';
}

void Diagnostics::printCounted(std::ostream& out, bool verbose) const {
    // Counted in a pass of its own, because the first warning of a group must already know whether
    // the group is listed or summed up.
    std::map<std::string, size_t> counts;
    for (const Diagnostic& d : list_) {
        if (d.warning) ++counts[groupOf(d)];
    }
    std::map<std::string, bool> printed;
    for (const Diagnostic& d : list_) {
        // Errors count as 0 and are therefore printed in full. Three warnings of a group are
        // listed one by one; a fourth turns them all into one line.
        const size_t count = d.warning ? counts[groupOf(d)] : 0;
        if (verbose || count <= kMostListed) {
            out << formatDiagnostic(d) << '\n';
            continue;
        }
        if (printed[groupOf(d)]) continue;
        printed[groupOf(d)] = true;
        // Without a kind the group shares one message, which can be shown itself; file and line
        // are left out, as they differ.
        if (d.kind.empty()) {
            out << "warning: " << d.message << " (" << count << " times; --verbose lists them)\n";
        } else {
            out << "warning: " << count << " " << d.kind << "; --verbose lists them\n";
        }
    }
}

std::string formatDiagnostic(const Diagnostic& d) {
    // A message about the whole import names no file.
    if (d.file.empty()) return (d.warning ? "warning: " : "") + d.message;
    std::string text = d.file;
    if (d.line > 0) text += ":" + std::to_string(d.line);
    text += ": ";
    if (d.warning) text += "warning: ";
    return text + d.message;
}

}  // namespace itembank
