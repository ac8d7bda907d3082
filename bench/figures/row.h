// SPDX-License-Identifier: MIT
#pragma once
// One line of the figures table: what is measured, beside its aim.
#include <cstdio>
#include <string>

struct Row {
    std::string figure;
    std::string measured;
    std::string limit;
    bool ok;
};

inline std::string format(const char* pattern, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}
