// SPDX-License-Identifier: MIT
#include "console/process_id.h"

#include <pthread.h>
#include <unistd.h>

namespace proctor {

namespace {

// 0 until asked; a forked child forgets its parent's. The same across
// execv, which starts the program afresh anyway.
pid_t gProcessId = 0;

void forgetInChild() {
    gProcessId = 0;
}

}  // namespace

pid_t processId() {
    if (gProcessId == 0) {
        static const bool forgetsAfterFork = pthread_atfork(nullptr, nullptr, forgetInChild) == 0;
        gProcessId = ::getpid();
        // Without the fork handler the id cannot be kept.
        if (!forgetsAfterFork) {
            const pid_t id = gProcessId;
            gProcessId = 0;
            return id;
        }
    }
    return gProcessId;
}

}  // namespace proctor
