#pragma once
// Reads one student's data directory with the loaders the report programs
// use. Nothing that is wrong with a file stops the rest: it becomes a
// Problem of the student or of the section, and reading goes on.

#include <string>

#include "tools/results/class_results.h"

namespace results {

// `directory` holds the student's PARMS.TXT, as the package runs there;
// the data files lie under its data path prefix.
StudentResults loadStudent(const std::string& directory, const std::string& name);

}  // namespace results
