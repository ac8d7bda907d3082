// SPDX-License-Identifier: MIT
// A QTI content package is a zip from anywhere: any bytes, read through
// libzip within the import's bounds, must import or be refused by name.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#include "tools/itembank/formats/qti/qti_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char path[] = "/tmp/proctor-fuzz-zip-XXXXXX.zip";
    const int fd = mkstemps(path, 4);
    if (fd < 0) return 0;
    const bool written = write(fd, data, size) == static_cast<ssize_t>(size);
    close(fd);
    if (written) {
        itembank::ImportLog log;
        try {
            itembank::readQti(path, log);
        } catch (const std::runtime_error&) {
        }
    }
    unlink(path);
    return 0;
}
