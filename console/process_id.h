// SPDX-License-Identifier: MIT
#pragma once
// This process's id, asked of the kernel once (and again in the child of a
// fork): the writers name their temporary files by it.

#include <sys/types.h>

namespace proctor {

pid_t processId();

}  // namespace proctor
