// SPDX-License-Identifier: MIT
#pragma once
// The installation parameters of PARMS.TXT: package title, sections,
// categories and the data path prefix under which every data file lies.

#include <array>
#include <string>
#include <string_view>

namespace proctor {

class TextReader;

struct InstallationParameters {
    static constexpr int kMaxSections = 10;
    static constexpr int kMaxCategories = 45;

    std::string packageTitle;
    int sectionCount = 0;
    std::array<std::string, kMaxSections + 1> sectionNames;  // 1..sectionCount
    int categoryCount = 0;
    std::string dataPathPrefix;

    // The data path prefix followed by `name`: "A:" + "SECT.NUM".
    std::string dataFile(std::string_view name) const;
    // A per-section file: prefix + stem + last digit ("SECTRES." + '3').
    std::string sectionFile(std::string_view stem, int section) const;
    // The host directory that holds the data files ("." for the current
    // one). Failure 71 for a drive without a directory.
    std::string dataDirectory() const;
};

// Reads PARMS.TXT from the current directory. The whole group is read
// again while data remains after the prefix line, so a group written twice
// leaves the second in force. Failure 53 when missing, 62 when a line is
// missing, 9 for a section count outside 0-10 or a category count outside
// 0-45.
InstallationParameters readInstallationParameters();
// The same from `file`, read already.
InstallationParameters readInstallationParameters(TextReader& file);

// What a program of the package does once it has read PARMS.TXT: joins the
// session of the data directory (refused with status 1 while another
// session holds it) and finishes a change of its files that a killed
// program left half made. A data directory that cannot be found is left to
// the program's own failure handling when it reaches its files.
void openTestSession(const InstallationParameters& parms);

}  // namespace proctor
