// Placeholder until the terminal backend lands: headless use only.
#include <stdexcept>

#include "console/terminal/terminal.h"

namespace proctor {

std::unique_ptr<Backend> makeTerminalBackend(std::string_view) {
    throw std::runtime_error("no terminal backend in this build; set PROCTOR_KEYS");
}

}  // namespace proctor
