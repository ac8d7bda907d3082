// SPDX-License-Identifier: MIT
// An answer history is a file on the student's disk: any bytes must read
// or be refused as damaged, and what reads must write back and read again
// to the same history.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/answer_history.h"

namespace {

// Renders a history in the form the parser reads: a heading, an optional restarted line, then for
// each attempt its item count, numbered item lines and "end". The fuzz target compares two such
// texts, so a field left out here would not be checked by the round trip.
std::string written(const proctor::AnswerHistory& history) {
    std::string text = "ANSWERS 1\n";
    if (!history.restarted.empty()) text += "restarted " + history.restarted + "\n";
    for (const proctor::Attempt& a : history.attempts) {
        text += "attempt " + a.begin + " " + a.end + " " + a.mode + " " +
                proctor::attemptStatusName(a.status) + " " + std::to_string(a.items.size()) + "\n";
        for (size_t n = 0; n < a.items.size(); ++n) {
            const proctor::ItemAnswer& item = a.items[n];
            text += std::to_string(n + 1) + " ";
            // Choices count from 1, so choice 3 is written as C; the number is used only for a
            // chosen answer.
            text += item.first == proctor::FirstAnswer::Chosen
                        ? std::string(1, static_cast<char>('A' + item.choice - 1))
                    : item.first == proctor::FirstAnswer::Omitted ? "omitted"
                                                                  : "unreached";
            // Starting from a std::string makes the + append the letter; a bare literal plus a
            // char would be pointer arithmetic.
            text += std::string(" ") + static_cast<char>('A' + item.key - 1) +
                    (item.right ? " right " : " wrong ") + std::to_string(item.seconds) + " " +
                    (item.secondTry == 0 ? '-' : static_cast<char>('A' + item.secondTry - 1)) +
                    " " + std::to_string(item.choices) + "\n";
        }
        text += "end\n";
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    proctor::AnswerHistory history;
    try {
        history = proctor::parseAnswerHistoryText(
            std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const proctor::HistoryDamaged&) {
        return 0;
    }
    const std::string again = written(history);
    // This parse stands outside the try: a refusal of our own text escapes and ends the run, just
    // as a changed text aborts it.
    if (written(proctor::parseAnswerHistoryText(again)) != again) std::abort();
    return 0;
}
