#include "console/keys.h"

namespace proctor::keys {

std::string describe(const std::string& key) {
    if (key.empty()) return "<none>";
    if (key.size() == 2 && key[0] == '\0') {
        const int code = static_cast<unsigned char>(key[1]);
        switch (code) {
            case 72:
                return "<Up>";
            case 80:
                return "<Down>";
            case 75:
                return "<Left>";
            case 77:
                return "<Right>";
            case 71:
                return "<Home>";
            case 79:
                return "<End>";
            case 73:
                return "<PageUp>";
            case 81:
                return "<PageDown>";
            case 82:
                return "<Insert>";
            case 83:
                return "<Delete>";
            default:
                if (code >= 59 && code <= 68) return "<F" + std::to_string(code - 58) + ">";
                return "<ext " + std::to_string(code) + ">";
        }
    }
    if (key.size() != 1) return "<" + key + ">";
    const unsigned char c = static_cast<unsigned char>(key[0]);
    switch (c) {
        case 13:
            return "<Enter>";
        case 27:
            return "<Esc>";
        case 8:
            return "<Backspace>";
        case 9:
            return "<Tab>";
        case ' ':
            return "<Space>";
        case '<':
            return "<lt>";
        case '#':
            return "<hash>";
        default:
            if (c < 32 || c > 126) return "<chr " + std::to_string(c) + ">";
            return key;
    }
}

}  // namespace proctor::keys
