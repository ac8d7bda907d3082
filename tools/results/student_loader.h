// SPDX-License-Identifier: MIT
#pragma once
// Reads one student's data directory with the loaders the report programs
// use. Nothing that is wrong with a file stops the rest: it becomes a
// Problem of the student or of the section, and reading goes on.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "common/parms.h"
#include "console/failure.h"
#include "tools/results/class_results.h"
#include "tools/results/folder_files.h"

namespace results {

// The questions of a section's items as read from its data file, kept by
// the file's bytes, so that the students of one test share one reading.
struct DecodedStems {
    std::vector<std::string> stems;           // of items 1, 2, ...
    std::optional<proctor::Failure> failure;  // what stopped the reading after them
};
// A file's bytes as last read and what was made of them (for `variant`,
// what else the making depended on): the students of one test have the
// same, which a comparison finds sooner than a reading.
template <typename Value>
struct Remembered {
    std::string bytes;
    int variant = 0;
    std::optional<Value> value;
};

// What the students of a class share while they are read.
struct SectionDataCache {
    std::map<std::string, DecodedStems> stems;  // by the section data file's identity
    // Per section, its data file's bytes last read and their identity.
    std::map<int, std::pair<std::string, std::string>> last;
    Remembered<proctor::InstallationParameters> parms;
    Remembered<std::vector<std::string>> categoryNames;  // UTF-8; variant: their count
    // The files the first student's reading read whole: those to read
    // ahead for the others.
    std::vector<WantedFile> filesRead;
};

// `directory` holds the student's PARMS.TXT, as the package runs there;
// the data files lie under its data path prefix. With a cache, a section
// data file whose bytes were read for another student is not decoded again.
// `startDirectory`, when given, is an open descriptor of the current
// directory, which the reading comes back to (one for a whole class).
// `ahead` is what was read of the directory before, if anything.
StudentResults loadStudent(const std::string& directory, const std::string& name,
                           SectionDataCache* cache = nullptr, int startDirectory = -1,
                           const FolderSnapshot& ahead = {});

}  // namespace results
