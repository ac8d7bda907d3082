#include "common/parms.h"

#include "common/section_digit.h"
#include "console/failure.h"
#include "console/files.h"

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

InstallationParameters readInstallationParameters() {
    TextReader file(kParmsFile);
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
