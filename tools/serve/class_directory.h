// SPDX-License-Identifier: MIT
#pragma once
// The students of a class directory: its subdirectories that hold a test,
// as `proctor new CLASSDIR --students` lays them out. A name from a request
// is only ever compared with these; the path opened is always the one
// listed here.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace serve {

struct Student {
    std::string name;               // the directory's own name
    std::filesystem::path testDir;  // CLASSDIR/<name>
};

// Every student of `classDir`, sorted by name.
std::vector<Student> listStudents(const std::filesystem::path& classDir);

// The student whose directory is named exactly `name`, or nothing: a name
// with a slash, "..", a NUL or anything not listed finds no one.
std::optional<Student> findStudent(const std::filesystem::path& classDir, const std::string& name);

// The number in SECT.NUM (the sections finished), 0 when there is none yet.
int sectionsFinished(const std::filesystem::path& testDir);

}  // namespace serve
