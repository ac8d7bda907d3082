// SPDX-License-Identifier: MIT
// Every data file is read with the text reader. The first byte chooses the
// sequence of reads; the rest is the file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "console/failure.h"
#include "console/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    char path[] = "/tmp/proctor-fuzz-text-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return 0;
    if (write(fd, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        close(fd);
        unlink(path);
        return 0;
    }
    close(fd);
    try {
        proctor::TextReader reader(path);
        unsigned ops = data[0];
        for (int i = 0; i < 4096 && !reader.atEnd(); ++i) {
            switch ((ops + static_cast<unsigned>(i)) % 4) {
                case 0:
                    reader.readLine();
                    break;
                case 1:
                    reader.readNumber();
                    break;
                case 2:
                    reader.readField();
                    break;
                default:
                    reader.readInteger();
                    break;
            }
        }
    } catch (const proctor::Failure&) {
    }
    unlink(path);
    return 0;
}
