// SPDX-License-Identifier: MIT
#include "common/parms.h"

#include "common/section_digit.h"
#include "console/change_set.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/session_lock.h"

namespace proctor {

namespace {

constexpr const char* kParmsFile = "PARMS.TXT";

int readCount(TextReader& file, const char* what, int most) {
    const int count = file.readInteger();
    if (count < 0 || count > most) {
        throw Failure(err::kSubscript, std::string(kParmsFile) + ": " + what + " " +
                                           std::to_string(count) + " is outside 0 to " +
                                           std::to_string(most));
    }
    return count;
}

}  // namespace

std::string InstallationParameters::dataFile(std::string_view name) const {
    return dataPathPrefix + std::string(name);
}

std::string InstallationParameters::sectionFile(std::string_view stem, int section) const {
    return dataPathPrefix + std::string(stem) + sectionDigit(section);
}

std::string InstallationParameters::dataDirectory() const {
    // A prefix without a drive or a directory names the current one.
    if (dataPathPrefix.find_first_of(":/\\") == std::string::npos) return ".";
    const std::string file = hostPath(dataFile("SECT.NUM"));
    const size_t slash = file.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

void openTestSession(const InstallationParameters& parms) {
    std::string directory;
    try {
        directory = parms.dataDirectory();
        // A session finishes the changes under its lock; without one they
        // are finished all the same.
        if (joinSession(directory) == Joined::WithoutLock) recoverChanges(directory);
    } catch (const Failure&) {
        // No drive, or the journal cannot be carried out: the program's
        // first read or write of the data files reports it in its own way.
    }
}

InstallationParameters readInstallationParameters() {
    TextReader file(kParmsFile);
    return readInstallationParameters(file);
}

InstallationParameters readInstallationParameters(TextReader& file) {
    // A file without a single group would leave the package without a
    // title or sections; it is as short as a file can be.
    if (file.atEnd()) throw Failure(err::kInputPastEnd, std::string(kParmsFile) + " is empty");
    InstallationParameters parms;
    while (!file.atEnd()) {
        parms = InstallationParameters{};
        file.readLine();
        parms.packageTitle = file.readLine();
        file.readLine();
        parms.sectionCount = readCount(file, "section count", InstallationParameters::kMaxSections);
        file.readLine();
        for (int section = 1; section <= parms.sectionCount; ++section) {
            parms.sectionNames[section] = file.readLine();
        }
        file.readLine();
        parms.categoryCount =
            readCount(file, "category count", InstallationParameters::kMaxCategories);
        file.readLine();
        parms.dataPathPrefix = file.readLine();
    }
    return parms;
}

}  // namespace proctor
