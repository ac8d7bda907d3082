// SPDX-License-Identifier: MIT
// SESSION: joins the session of its directory, hands off to itself once,
// and then says how it holds the session and waits for the file GO: a chain of two
// programs for the tests of the session lock. While the file HOLD stands, the
// first program waits before it hands off.
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "console/program.h"
#include "console/session_lock.h"

namespace {

// Written beside and renamed, so that a test waiting for the file never
// reads it before its text is there.
void touch(const char* name, std::string_view text = {}) {
    const std::string partial = std::string(name) + ".partial";
    const int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
    ::rename(partial.c_str(), name);
}

}  // namespace

int main() {
    return proctor::runConsoleProgram("SESSION", [](proctor::Console& c) {
        const proctor::Joined joined = proctor::joinSession(".");
        if (::access("HANDED", F_OK) != 0) {
            touch("HANDED");
            while (::access("HOLD", F_OK) == 0) ::usleep(5000);
            c.runProgram("session");
        }
        touch("READY", joined == proctor::Joined::HandedOver ? "handed over" : "taken");
        while (::access("GO", F_OK) != 0) ::usleep(5000);
    });
}
