// SPDX-License-Identifier: MIT
// Raw and restored terminal modes.
#include "console/terminal/terminal_modes.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

namespace proctor {

termios rawModes(const termios& original) {
    termios t = original;
    t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    t.c_oflag &= ~OPOST;
    t.c_lflag &= ~(ECHO | ECHONL | ICANON | IEXTEN);
    t.c_lflag |= ISIG;
    t.c_cflag &= ~(CSIZE | PARENB);
    t.c_cflag |= CS8;
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSUSP] = _POSIX_VDISABLE;
    return t;
}

termios saneModes(const termios& current) {
    termios t = current;
    t.c_iflag |= ICRNL | BRKINT;
    t.c_oflag |= OPOST | ONLCR;
    t.c_lflag |= ECHO | ECHOE | ECHOK | ICANON | ISIG | IEXTEN;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    t.c_cc[VSUSP] = 032;  // Ctrl-Z
    return t;
}

bool setModes(int fd, const termios& modes) {
    // The kernel's termios is the head of the C library's (the flags, the
    // line and the first control characters); speeds live in c_cflag.
    return ioctl(fd, TCSETS, &modes) == 0;
}

bool sameModes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && a.c_line == b.c_line &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string encodeModes(const termios& modes) {
    return std::string(reinterpret_cast<const char*>(&modes), sizeof modes);
}

std::optional<termios> decodeModes(std::string_view bytes) {
    if (bytes.size() != sizeof(termios)) return std::nullopt;
    termios modes;
    std::memcpy(&modes, bytes.data(), sizeof modes);
    return modes;
}

}  // namespace proctor
