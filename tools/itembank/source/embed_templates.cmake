# SPDX-License-Identifier: MIT
# Writes OUTPUT, a C++ file that holds the sample's TSTSHLL.1 and MENUDAT
# byte for byte: the templates a new test folder starts from are the
# sample's own files, not a copy that could drift from them.
# cmake -DSHELL=... -DMENU=... -DOUTPUT=... -P embed_templates.cmake
function(bytes_of path variable)
    file(READ ${path} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," hex "${hex}")
    set(${variable} "${hex}" PARENT_SCOPE)
endfunction()

bytes_of(${SHELL} shell)
bytes_of(${MENU} menu)
file(WRITE ${OUTPUT}.new
"// Made at build time from the sample's TSTSHLL.1 and MENUDAT.
#include \"tools/itembank/source/folder_templates.h\"

namespace itembank {
namespace {
const char kShellBytes[] = {${shell} '\\0'};
const char kMenuBytes[] = {${menu} '\\0'};
}  // namespace

const char* const kShellTemplate = kShellBytes;
const char* const kMenuTemplate = kMenuBytes;

}  // namespace itembank
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
