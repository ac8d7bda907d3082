// SPDX-License-Identifier: MIT
#pragma once
// A class's roster: one student's name a line, or a CSV file with a
// column headed "name". Each name becomes the folder of that student's
// test, made safe for a file name.

#include <optional>
#include <string>
#include <vector>

namespace proctor_cmd {

struct Student {
    std::string name;    // as the roster gives it
    std::string folder;  // the directory name made from it
};

// The students of `path` in roster order, or nullopt with `error` saying
// which line is wrong (a name that makes no folder, two names that make
// the same one, a CSV without a name column).
std::optional<std::vector<Student>> readRoster(const std::string& path, std::string& error);

// `name` as a directory name: letters (any script), digits, "-", "_" and
// "." kept, every other run of characters one "_", no "." or "_" at
// either end; empty when nothing is left.
std::string folderForName(const std::string& name);

}  // namespace proctor_cmd
