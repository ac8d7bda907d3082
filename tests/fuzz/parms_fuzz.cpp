// SPDX-License-Identifier: MIT
// PARMS.TXT is written by hand: any content must read or fail with a number.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/parms.h"
#include "console/failure.h"

// Puts the input into a fresh folder as PARMS.TXT and enters that folder for the read, since the
// reader is given no path. A set-up step that fails ends the input quietly.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char dir[] = "/tmp/proctor-fuzz-parms-XXXXXX";
    if (!mkdtemp(dir)) return 0;
    const std::string file = std::string(dir) + "/PARMS.TXT";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    char old[4096];
    if (getcwd(old, sizeof old) && chdir(dir) == 0) {
        try {
            const proctor::InstallationParameters p = proctor::readInstallationParameters();
            (void)p.sectionFile("SECTRES.", p.sectionCount);
        } catch (const proctor::Failure&) {
        }
        // The next input runs in this same process, so being stuck in a folder about to be removed
        // is fatal.
        if (chdir(old) != 0) std::abort();
    }
    unlink(file.c_str());
    rmdir(dir);
    return 0;
}
