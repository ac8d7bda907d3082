/*
 * Turns collected messages into printed lines and tells whether a run has failed: one entry that
 * is not a warning is enough, while an empty list has no errors.
 */
#include "tools/itembank/diagnostics.h"

#include <algorithm>

namespace itembank {

bool Diagnostics::hasErrors() const {
    return std::any_of(list_.begin(), list_.end(), [](const Diagnostic& d) { return !d.warning; });
}

void Diagnostics::print(std::ostream& out) const {
    for (const Diagnostic& d : list_) out << formatDiagnostic(d) << '\n';
}

std::string formatDiagnostic(const Diagnostic& d) {
    std::string text = d.file;
    if (d.line > 0) text += ":" + std::to_string(d.line);
    text += ": ";
    if (d.warning) text += "warning: ";
    return text + d.message;
}

}  // namespace itembank
