#pragma once
// The files of a zip content package, read through libzip within the
// import's bounds.

#include <map>
#include <string>

namespace itembank {

// Every file entry of `file` by its normalised path inside the package.
// Throws std::runtime_error naming the package (and the entry) when it is
// not a readable zip, or an entry unpacks past kMostFileBytes, or all of
// them past kMostPackageBytes; what was read so far is dropped.
std::map<std::string, std::string> readZipPackage(const std::string& file);

}  // namespace itembank
