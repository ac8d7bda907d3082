// SPDX-License-Identifier: MIT
#pragma once
// The files of a zip content package, read through libzip within the
// import's bounds.

#include <zip.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace itembank {

// A zip content package, read through libzip within the import's bounds.
// Opening it unpacks every file entry once to count it, keeping none:
// throws std::runtime_error naming the package (and the entry) when it is
// not a readable zip, or an entry unpacks past kMostFileBytes, or all of
// them past kMostPackageBytes.
class ZipPackage {
  public:
    explicit ZipPackage(const std::string& file);
    ~ZipPackage();
    ZipPackage(const ZipPackage&) = delete;
    ZipPackage& operator=(const ZipPackage&) = delete;

    // The entry at its normalised path inside the package, unpacked again;
    // nothing when there is none.
    std::optional<std::string> read(const std::string& path);
    // Every file entry's normalised path, in order.
    std::vector<std::string> names() const;

  private:
    std::string file_;
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive_;
    std::map<std::string, zip_uint64_t> entries_;
};

}  // namespace itembank
