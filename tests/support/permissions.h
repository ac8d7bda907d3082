// SPDX-License-Identifier: MIT
#pragma once
// Permission bits that hold for the test, whoever runs it: root (or any
// process with the capabilities to override them) writes through a
// read-only file or directory, so a test of a write-protected disk would
// pass or skip for the wrong reason.

#include <linux/capability.h>

#include <string>

namespace proctor::testing {

// While it lives, this thread cannot override permission bits: it gives up
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH from its effective set, and
// takes them back when it ends. A process without them is left as it is.
// Only the calling thread and the children it forks are affected, and a
// child that execs as root regains them: use it around steps that run in
// this process.
class PermissionBitsHonoured {
  public:
    PermissionBitsHonoured();
    ~PermissionBitsHonoured();
    PermissionBitsHonoured(const PermissionBitsHonoured&) = delete;
    PermissionBitsHonoured& operator=(const PermissionBitsHonoured&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};

// Whether a file can be made in `dir` now (the probe is removed again).
bool canCreateFileIn(const std::string& dir);

}  // namespace proctor::testing
