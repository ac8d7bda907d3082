// SPDX-License-Identifier: MIT
#pragma once
// The students' one page and its script: the sign-in form (fields `name`
// and `password`, posted to /login), then the package in xterm.js, kept as
// window.term, 80 x 25 and scaled to fit the window.

#include <string>

namespace serve {

std::string studentPageHtml();
std::string studentPageScript();
std::string pageCss();

// The teacher's sign-in form and its script (posted to /teacher/login).
std::string teacherSignInHtml();
std::string teacherPageScript();

}  // namespace serve
