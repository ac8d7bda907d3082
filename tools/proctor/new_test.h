// SPDX-License-Identifier: MIT
#pragma once
// `proctor new DIR`: lays out a test in DIR, the sample or one packed from
// sources. Everything is made in a staging folder first and copied in only
// when it is complete, so a bad source leaves DIR as it was.

#include <iosfwd>

#include "tools/proctor/command_line.h"
#include "tools/proctor/layout.h"

namespace proctor_cmd {

// The exit status: 0 laid out, 1 refused or failed (the reason on `err`).
int layOutTest(const Invocation& inv, const Layout& layout, std::ostream& out, std::ostream& err);

}  // namespace proctor_cmd
