#include "console/hand_off.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace proctor {

std::string findProgramIn(const std::string& directory, std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.c_str()), closedir);
    if (!dir) return {};
    const std::string wanted(name);
    while (dirent* entry = readdir(dir.get())) {
        if (strcasecmp(entry->d_name, wanted.c_str()) != 0) continue;
        const std::string path = directory + "/" + entry->d_name;
        struct stat info {};
        if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            access(path.c_str(), X_OK) == 0) {
            return path;
        }
    }
    return {};
}

std::string findSiblingProgram(std::string_view name) {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return {};
    std::string self(buffer, static_cast<size_t>(n));
    const size_t slash = self.find_last_of('/');
    return findProgramIn(slash == 0 ? "/" : self.substr(0, slash), name);
}

}  // namespace proctor
