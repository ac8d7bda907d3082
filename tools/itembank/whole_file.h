#pragma once
// Every file the tool writes (DOS files, item sources, exported question
// banks) replaces the old one whole or not at all.

#include <string>

namespace itembank {

// Writes `bytes` as the file `path`; a failure is a std::runtime_error
// naming the file, and leaves any old file as it was.
void writeDosFile(const std::string& path, const std::string& bytes);

}  // namespace itembank
