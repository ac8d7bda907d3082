/*
 * Supplies two constant texts, a box-drawn screen frame of 25 lines and a menu of three, with
 * nothing computed at run time. Both are raw string literals, so each space and line break between
 * the parentheses is part of the text. Each starts right after its opening parenthesis, which
 * avoids an empty first line, and ends with a line break. The frame's box characters take several
 * bytes each in UTF-8, so its length in bytes is not its width in columns. The header has to be
 * included here: its `extern` declarations give these constants external linkage, which a const at
 * namespace scope lacks by default.
 */
#include "tools/itembank/folder_templates.h"

namespace itembank {

// The item screen's frame: a header row, the item area, the panels of
// score, mode, item and clock at the right, and the key-help rows.
const char* const kShellTemplate = R"(╔══════════════════════════════════════════════════════════════════════════════╗
║                                                                              ║
╠════════════════════════════════════════════════════════════════════╦═ SCORE ═╣
║                                                                    ║         ║
║                                                                    ╟─────────╢
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ╟─────────╢
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ╟─────────╢
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ╟─────────╢
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ║         ║
║                                                                    ╚═══════╦═╝
║                                                                            ║
║                                                                            ║
╚════════════════════════════════════════════════════════════════════════════╝
)";

// The lines stand at the left edge because any indentation would become part of the entries.
const char* const kMenuTemplate = R"(Take the next section of the test
View the reports on a completed test
Erase all results and start again
)";

}  // namespace itembank
