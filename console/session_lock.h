// SPDX-License-Identifier: MIT
#pragma once
// One session per test. The first program of a session takes a write lock
// on the file ".proctor-session" in the test's data directory and writes
// its process id into it; the programs it hands off to inherit the open
// file (the descriptor is named by PROCTOR_SESSION), and with it the lock,
// and the last one removes the file. A second session finds the file
// locked and is refused. The lock is an open-file-description lock
// (fcntl F_OFD_SETLK, a POSIX record lock on a kernel without those): it
// is held by the open file, so it survives execv and no other descriptor
// of the same file can drop it, it dies with its last holder (a killed
// session leaves no obstacle, only the file), and NFS v4 carries it to the
// server.

#include <stdexcept>
#include <string>

namespace proctor {

inline constexpr const char* kSessionLockName = ".proctor-session";

// Another live session holds the directory: "DIR is in use by another
// session (process N)".
class SessionInUse : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The lock for the life of the object (the tools that write into a test).
class SessionLock {
  public:
    // Throws SessionInUse; a directory where the lock file cannot be made
    // (read-only) is no one's to write into, so it is no failure here: the
    // writes themselves will be refused.
    explicit SessionLock(const std::string& directory);
    // The lock file goes, then the lock.
    ~SessionLock();
    SessionLock(const SessionLock&) = delete;
    SessionLock& operator=(const SessionLock&) = delete;

  private:
    int fd_ = -1;
    std::string path_;
};

// The console programs' session in `directory`: the lock handed over by
// the previous program of the chain, or a new one (none where the lock
// file cannot be made: a read-only directory). Throws ProgramEnd with
// status 1 and the SessionInUse message when another session holds it.
// Its descriptor stays open across the exec of the next program. Under
// the lock, a change left half made in `directory` is finished, and a new
// session clears what killed processes left there (a failure of that is
// left to the first write, which reports it).
enum class Joined { HandedOver, Taken, WithoutLock };
Joined joinSession(const std::string& directory);
// Before an exec: the session's descriptor stays open in the next program
// (as joinSession leaves it; this makes sure of it for one handed over).
void keepSessionAcrossExec();
// The chain ends here: the lock file is removed and the lock released.
void endSession();

}  // namespace proctor
