#pragma once
// The text files every test needs whose content does not depend on the
// questions (UTF-8, LF line ends).

namespace itembank {

extern const char* const kShellTemplate;  // TSTSHLL.1
extern const char* const kMenuTemplate;   // MENUDAT

}  // namespace itembank
