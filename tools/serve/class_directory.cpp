// SPDX-License-Identifier: MIT
#include "tools/serve/class_directory.h"

#include <algorithm>
#include <fstream>

namespace serve {
namespace fs = std::filesystem;

namespace {

// Compares names in upper case, so parms.txt counts too. A directory that cannot be opened yields
// no entries through `ec` and so holds no test.
bool holdsTest(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name == "PARMS.TXT") return true;
    }
    return false;
}

// `upper` must already be in upper case, since only the entry's name is converted. An empty path
// means no match.
fs::path findWithoutCase(const fs::path& dir, const std::string& upper) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        std::transform(name.begin(), name.end(), name.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        if (name == upper) return entry.path();
    }
    return {};
}

}  // namespace

// Directory order is unspecified, hence the sort. A class directory that cannot be opened gives an
// empty list.
std::vector<Student> listStudents(const fs::path& classDir) {
    std::vector<Student> students;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(classDir, ec)) {
        // A link could lead out of the class: only real directories count.
        if (!entry.is_directory(ec) || entry.is_symlink(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        if (holdsTest(entry.path())) students.push_back({name, entry.path()});
    }
    std::sort(students.begin(), students.end(),
              [](const Student& a, const Student& b) { return a.name < b.name; });
    return students;
}

// Reads the class directory afresh on each call, so students added or removed since the last one
// are seen.
std::optional<Student> findStudent(const fs::path& classDir, const std::string& name) {
    if (name.empty() || name.size() > 255) return std::nullopt;
    for (Student& student : listStudents(classDir)) {
        if (student.name == name) return std::move(student);
    }
    return std::nullopt;
}

// Only the first number counts: " 1 \r\n 0 \r\n" gives 1. A missing file, text that is no number,
// a value too large for int and a negative one all give 0.
int sectionsFinished(const fs::path& testDir) {
    const fs::path file = findWithoutCase(testDir, "SECT.NUM");
    if (file.empty()) return 0;
    std::ifstream in(file);
    int finished = 0;
    if (!(in >> finished) || finished < 0) return 0;
    return finished;
}

}  // namespace serve
