// SPDX-License-Identifier: MIT
// Results files are read back by the reports after any kind of break: the
// loader keeps what it can and fails only with a number. The first byte
// picks the trap; the rest is every section's SECTRES. file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/failure.h"
#include "reports/common/results_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    char dir[] = "/tmp/proctor-fuzz-results-XXXXXX";
    if (!mkdtemp(dir)) return 0;
    const std::string prefix = std::string(dir) + "/";
    for (char digit : {'1', '2'}) {
        if (FILE* f = std::fopen((prefix + "SECTRES." + digit).c_str(), "wb")) {
            std::fwrite(data + 1, 1, size - 1, f);
            std::fclose(f);
        }
    }
    proctor::InstallationParameters parms;
    parms.sectionCount = 2;
    parms.categoryCount = data[0] % 8;
    parms.dataPathPrefix = prefix;
    proctor::ResultsPlan plan;
    plan.trap = static_cast<proctor::ResultsTrap>((data[0] >> 3) % 3);
    plan.categoryRecordsOnly = (data[0] & 0x80) != 0;
    try {
        proctor::loadResults(parms, plan);
    } catch (const proctor::Failure&) {
    }
    for (char digit : {'1', '2'}) unlink((prefix + "SECTRES." + digit).c_str());
    rmdir(dir);
    return 0;
}
