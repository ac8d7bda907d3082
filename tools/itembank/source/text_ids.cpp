// SPDX-License-Identifier: MIT
#include "tools/itembank/source/text_ids.h"

#include <cstring>

namespace itembank {

namespace {

// The length goes into the seed, so a short text and the same text with zero bytes added, whose
// tails are equal, still start apart.
uint32_t hashOf(std::string_view text) {
    uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
    size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        uint64_t chunk;
        std::memcpy(&chunk, text.data() + i, 8);
        hash = (hash ^ chunk) * 0xFF51AFD7ED558CCDull;
        hash ^= hash >> 29;
    }
    // The last bytes read as one word where the text is long enough (a
    // copy of a varying length is a call), else byte by byte.
    uint64_t tail = 0;
    // For 9 bytes the loop takes bytes 0-7 and this word bytes 1-8; the overlap does no harm.
    if (i < text.size()) {
        if (text.size() >= 8) {
            std::memcpy(&tail, text.data() + text.size() - 8, 8);
        } else {
            for (size_t k = text.size(); k-- > 0;) {
                tail = tail << 8 | static_cast<unsigned char>(text[k]);
            }
        }
    }
    hash = (hash ^ tail) * 0xC4CEB9FE1A85EC53ull;
    return static_cast<uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

uint32_t TextIds::idOf(std::string_view text) {
    // Kept at most half full, so the probe below must meet an empty slot. With 1024 slots, the
    // call made when 512 texts are held doubles the table.
    if (slots_.size() < 2 * (texts_.size() + 1)) grow();
    const uint32_t hash = hashOf(text);
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
        const uint32_t slot = slots_[at];
        if (slot == 0) {
            slots_[at] = static_cast<uint32_t>(texts_.size() + 1);
            texts_.push_back(text);
            hashes_.push_back(hash);
            return static_cast<uint32_t>(texts_.size() - 1);
        }
        if (hashes_[slot - 1] == hash && texts_[slot - 1] == text) return slot - 1;
    }
}

void TextIds::grow() {
    // Sizes stay powers of two, which the mask needs.
    slots_.assign(slots_.empty() ? 1024 : slots_.size() * 2, 0);
    const size_t mask = slots_.size() - 1;
    // Stored hashes place each id again; the texts are known to differ, so none are compared.
    for (size_t id = 0; id < texts_.size(); ++id) {
        size_t at = hashes_[id] & mask;
        while (slots_[at] != 0) at = (at + 1) & mask;
        slots_[at] = static_cast<uint32_t>(id + 1);
    }
}

}  // namespace itembank
