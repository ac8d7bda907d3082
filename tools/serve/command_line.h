// SPDX-License-Identifier: MIT
#pragma once
// proctor serve's command line, read into one record.

#include <optional>
#include <string>
#include <vector>

namespace serve {

enum class ServeCommand { Serve, Passwords, TeacherPassword, Help };

struct ServeInvocation {
    ServeCommand command = ServeCommand::Serve;
    std::string classDir;
    std::string host = "127.0.0.1";
    unsigned short port = 8080;
    std::string tlsCert;
    std::string tlsKey;
    int idleSeconds = 20 * 60;
    int maxSessions = 200;
    bool allowRoot = false;
    std::vector<std::string> names;  // Passwords: only these students
};

std::optional<ServeInvocation> readServeCommandLine(const std::vector<std::string>& args,
                                                    std::string& error);

std::string serveUsageText();

}  // namespace serve
