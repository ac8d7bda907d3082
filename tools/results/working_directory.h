// SPDX-License-Identifier: MIT
#pragma once
// The package finds PARMS.TXT and its data files from the current
// directory, so a student's directory is read from inside it.

#include <string>

namespace results {

// Enters `directory` for its lifetime and goes back where it was after.
// Throws std::runtime_error naming the directory when it cannot be entered.
class WorkingDirectory {
  public:
    explicit WorkingDirectory(const std::string& directory);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    int previous_ = -1;
};

}  // namespace results
