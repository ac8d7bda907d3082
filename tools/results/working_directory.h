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
    // The same, going back to `returnTo`, an open descriptor of the current
    // directory that the caller keeps (one for a whole class).
    WorkingDirectory(const std::string& directory, int returnTo);
    ~WorkingDirectory();
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  private:
    void enter(const std::string& directory);
    int previous_ = -1;
    bool owned_ = true;  // previous_ is closed here
};

}  // namespace results
