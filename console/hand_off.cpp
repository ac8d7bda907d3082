// SPDX-License-Identifier: MIT
#include "console/hand_off.h"

#include <sys/auxv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "console/file_memo.h"
#include "console/files.h"

namespace proctor {

namespace {

// The user's own file with its owner's execute bit: access() would say
// yes (its owner's rights are those bits, ACL or not). A program beside the
// running one lies on the file system this one was started from, which
// lets it run.
bool ownerMayRun(const struct stat& info) {
    return static_cast<unsigned long>(info.st_uid) == getauxval(AT_UID) &&
           (info.st_mode & S_IXUSR) != 0;
}

// A program of the chain that is still the file it was when this user
// could run it needs no second look at the rights.
bool isRegularExecutable(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (isRememberedProgram(path, info)) return true;
    if (!ownerMayRun(info) && access(path.c_str(), X_OK) != 0) return false;
    rememberProgram(path, info);
    return true;
}

std::string directoryOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string findProgramIn(const std::string& directory, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    // The name as given costs one look and no directory scan.
    const std::string exact = directory + "/" + std::string(name);
    if (isRegularExecutable(exact)) return exact;
    // Of several spellings, the first in the lookup's order that can run:
    // never whichever the directory happens to list first.
    for (const std::string& match : namesWithoutCase(directory, name)) {
        const std::string path = directory + "/" + match;
        if (isRegularExecutable(path)) return path;
    }
    return {};
}

std::string runningProgramDirectory(bool startedByHandOff) {
    // A hand-off execs the absolute path that the previous program found
    // (from /proc/self/exe), and the kernel keeps that path for us.
    if (startedByHandOff) {
        const char* executed = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
        if (executed != nullptr && executed[0] == '/') return directoryOf(executed);
    }
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    return directoryOf(std::string(buffer, static_cast<size_t>(n)));
}

std::string findSiblingProgram(std::string_view name) {
    const std::string directory = runningProgramDirectory(false);
    return directory.empty() ? std::string() : findProgramIn(directory, name);
}

}  // namespace proctor
