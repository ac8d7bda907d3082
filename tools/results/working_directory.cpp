// SPDX-License-Identifier: MIT
#include "tools/results/working_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace results {

WorkingDirectory::WorkingDirectory(const std::string& directory) {
    previous_ = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (previous_ < 0)
        throw std::runtime_error(std::string("the current directory: ") + std::strerror(errno));
    enter(directory);
}

WorkingDirectory::WorkingDirectory(const std::string& directory, int returnTo)
    : previous_(returnTo), owned_(false) {
    enter(directory);
}

void WorkingDirectory::enter(const std::string& directory) {
    if (chdir(directory.c_str()) != 0) {
        const int error = errno;
        if (owned_) close(previous_);
        throw std::runtime_error(directory + ": " + std::strerror(error));
    }
}

WorkingDirectory::~WorkingDirectory() {
    // Going back cannot fail in practice (the directory is held open); were
    // it to, every later relative path would be wrong, so say so loudly.
    if (fchdir(previous_) != 0) std::perror("proctor results: cannot return to the directory");
    if (owned_) close(previous_);
}

}  // namespace results
