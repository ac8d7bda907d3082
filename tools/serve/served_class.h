// SPDX-License-Identifier: MIT
#pragma once
// For the server's tests: a class laid out by `proctor new --students`,
// its passwords made by `proctor serve passwords`, and proctor-serve
// running on it on a free port of this machine.

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace serve::testing {

struct Run {
    int status = -1;
    std::string out;
    std::string err;
};

// `program args...` in `dir`, with `input` on its standard input and
// `environment` added to this one's.
Run runProgram(const std::string& program, const std::vector<std::string>& args,
               const std::string& dir, const std::string& input = "",
               const std::vector<std::string>& environment = {});

// The built program `name` (PROCTOR_BIN_DIR, as CTest sets it).
std::string builtProgram(const std::string& name);

class ServedClass {
  public:
    static constexpr const char* kTeacherPassword = "the teacher's own";

    ServedClass(const std::vector<std::string>& students,
                const std::vector<std::string>& options = {});
    ~ServedClass();
    ServedClass(const ServedClass&) = delete;
    ServedClass& operator=(const ServedClass&) = delete;

    const std::string& root() const { return root_; }
    std::string classDir() const { return root_ + "/class"; }
    unsigned short port() const { return port_; }
    std::string url(const std::string& path = "/") const;
    const std::string& password(const std::string& student) const { return passwords_.at(student); }
    // What the server has written to its standard error so far.
    std::string log() const;

  private:
    std::string root_;
    std::map<std::string, std::string> passwords_;
    pid_t server_ = -1;
    unsigned short port_ = 0;
};

}  // namespace serve::testing
