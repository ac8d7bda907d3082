#pragma once
// The work of `itembank import` and `itembank export`: each input read by
// the reader of its format, the skips and warnings printed, the source
// folder or the package written.

#include <ostream>
#include <string>
#include <vector>

namespace itembank {

struct ImportRequest {
    std::vector<std::string> inputs;
    std::string output;
    std::string title;
    int perSection = 45;
    bool byCategory = false;
    std::string encoding;  // of text inputs; empty: UTF-8, else Windows-1252
    int topicLevel = 0;    // path parts a topic keeps; 0: as few as tell them apart
};

struct ImportOutcome {
    std::vector<std::string> itemFiles;  // empty when nothing was imported
    std::string parms;                   // the PARMS.TXT written
    std::string summary;                 // "imported N items ..., skipped M"
};

// Messages go to `err`; a fault that stops the import is printed there too
// and leaves the outcome without files.
ImportOutcome importQuestions(const ImportRequest& request, std::ostream& err);

// `format` is "gift" or "qti". Returns the exit status.
int exportQuestions(const std::vector<std::string>& sources, const std::string& format,
                    const std::string& output, std::ostream& err);

}  // namespace itembank
