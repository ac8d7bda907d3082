/*
 * Unpacks a zip package into memory, as a map from path to bytes. readZipPackage opens the file
 * itself, gives the descriptor to libzip and walks the entries by index, and readEntry unpacks
 * each in chunks. All entries draw on one ByteBudget, so the total is bounded as well as the
 * single entry. An entry that cannot be read or passes a bound ends the whole read with an
 * exception, and no partial map is returned.
 */
#include "tools/itembank/zip_package.h"

#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "console/regular_file.h"
#include "tools/itembank/import_bounds.h"
#include "tools/itembank/imported_item.h"

namespace itembank {

namespace {

std::string zipOpenFailure(const std::string& file, int error) {
    zip_error_t reason;
    zip_error_init_with_code(&reason, error);
    // The text belongs to `reason`, so it is copied into the message before zip_error_fini frees
    // it.
    const std::string message =
        file + ": not a readable zip package (" + zip_error_strerror(&reason) + ")";
    zip_error_fini(&reason);
    return message;
}

// One entry's bytes. The sizes in the zip's headers are the sender's word:
// the bytes are counted as they come, and reading stops at the bound.
std::string readEntry(zip_t* archive, zip_uint64_t index, const std::string& where,
                      ByteBudget& package) {
    std::unique_ptr<zip_file_t, int (*)(zip_file_t*)> entry(zip_fopen_index(archive, index, 0),
                                                            zip_fclose);
    if (!entry) throw std::runtime_error(where + ": cannot be read");
    std::string bytes;
    char buffer[65536];
    zip_int64_t got;
    while ((got = zip_fread(entry.get(), buffer, sizeof buffer)) > 0) {
        const size_t size = static_cast<size_t>(got);
        // The test comes before the append, so `bytes` never grows past the bound; an entry of
        // exactly kMostFileBytes is still accepted.
        if (bytes.size() + size > kMostFileBytes) {
            throw BoundExceeded(where + ": unpacks to more than " + sizeText(kMostFileBytes) +
                                "; an entry of a package holds at most that");
        }
        package.take(size);
        bytes.append(buffer, size);
    }
    // zip_fread gives 0 at the end and a negative number on an error, so a damaged entry is not
    // taken for a short one.
    if (got < 0) throw std::runtime_error(where + ": cannot be read");
    return bytes;
}

}  // namespace

std::map<std::string, std::string> readZipPackage(const std::string& file) {
    int error = 0;
    // A FIFO named as the package would hang zip_open.
    const proctor::OpenedFile opened = proctor::openRegularFileAnywhere(file);
    if (opened.refusal == proctor::FileRefusal::kSystem)
        throw std::runtime_error(file + ": cannot read: " + proctor::refusalText(opened));
    if (!opened.ok()) throw RefusedFile(file + ": " + proctor::refusalText(opened));
    std::unique_ptr<zip_t, int (*)(zip_t*)> archive(zip_fdopen(opened.fd, ZIP_RDONLY, &error),
                                                    zip_close);
    if (!archive) {
        ::close(opened.fd);  // zip_fdopen keeps it only on success
        throw std::runtime_error(zipOpenFailure(file, error));
    }
    ByteBudget package(kMostPackageBytes, file + ": unpacks to more than " +
                                              sizeText(kMostPackageBytes) +
                                              "; a package holds at most that in all");
    std::map<std::string, std::string> files;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t stat;
        if (zip_stat_index(archive.get(), index, 0, &stat) != 0) continue;
        if ((stat.valid & ZIP_STAT_NAME) == 0 || stat.name == nullptr) continue;
        const std::string name = stat.name;
        // A name ending in a slash is a directory entry and has no bytes to keep.
        if (name.empty() || name.back() == '/') continue;
        std::string bytes =
            readEntry(archive.get(), index, file + ": " + visibleText(name), package);
        // Names that normalise alike share a key, and the later entry wins: "a/./b" and "a/x/../b"
        // both become "a/b".
        files[std::filesystem::path(name).lexically_normal().generic_string()] = std::move(bytes);
    }
    return files;
}

}  // namespace itembank
