// SPDX-License-Identifier: MIT
#include "tests/support/permissions.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <stdexcept>

namespace proctor::testing {

namespace {

// Takes the capabilities that override permission bits from the calling thread while a guard
// object lives, and probes whether a directory accepts a new file. The constructor saves the
// current sets and lowers a copy; the destructor restores them only if something was lowered.
constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

}  // namespace

PermissionBitsHonoured::PermissionBitsHonoured() {
    header_.version = _LINUX_CAPABILITY_VERSION_3;
    if (syscall(SYS_capget, &header_, saved_) != 0) {
        throw std::runtime_error(
            "capget failed: the test cannot know whether it may write "
            "through permission bits");
    }
    if ((saved_[0].effective & kOverrides) == 0) return;
    // Version 3 spreads each set over two 32-bit structs; both override bits lie in the first.
    __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
    lowered[0].effective &= ~kOverrides;
    // Lowering the effective set needs no privilege, so this cannot fail
    // for want of one.
    if (syscall(SYS_capset, &header_, lowered) != 0) {
        throw std::runtime_error("capset failed: permission bits would not hold");
    }
    lowered_ = true;
}

PermissionBitsHonoured::~PermissionBitsHonoured() {
    if (lowered_) syscall(SYS_capset, &header_, saved_);
}

bool canCreateFileIn(const std::string& dir) {
    const std::string probe = dir + "/.probe";
    // O_EXCL makes an existing .probe count as a refusal, so the unlink below removes only a file
    // made here.
    const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

}  // namespace proctor::testing
