// SPDX-License-Identifier: MIT
#pragma once
// Pseudo-terminals for the terminal tests: the backend (or a whole
// program) on the slave side, the test reading and typing on the master.

#include <sys/types.h>
#include <termios.h>

#include <string>
#include <string_view>
#include <vector>

namespace proctor::testing {

class Pty {
  public:
    Pty(int rows = 25, int columns = 80);
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    int master() const { return master_; }
    // The test's own descriptor of the terminal: its modes are the
    // terminal's, whoever else has it open.
    int slave() const { return slave_; }
    const std::string& name() const { return name_; }

    void type(std::string_view bytes);
    // All bytes that arrive until `quiet` seconds pass without any.
    std::string read(double quiet = 0.1);
    // Reads until `needle` has come (or `limit` seconds); everything read.
    std::string readUntil(std::string_view needle, double limit = 10);
    void resize(int rows, int columns);
    termios modes() const;

    // Starts `path` with `env` added on this terminal as its controlling
    // terminal, in a session of its own.
    pid_t spawn(const std::string& path, const std::vector<std::string>& env);

    // Starts `path` as the foreground job of a session whose leader ignores
    // SIGHUP, as a shell under nohup does: a hang-up then sends the program
    // no signal. The leader ends once the program has, with its exit
    // status, or 128 + the signal that ended it.
    struct Job {
        pid_t leader = -1;
        pid_t program = -1;
    };
    Job spawnUnderIgnoringLeader(const std::string& path, const std::vector<std::string>& env);

    // Closes the master side: the terminal hangs up.
    void hangUp();

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string name_;
};

// The parts of the modes a shell depends on.
bool sameShellModes(const termios& a, const termios& b);

}  // namespace proctor::testing
