// SPDX-License-Identifier: MIT
#pragma once
// ANSWERS. + section digit: every attempt at a section, newest last, with
// each item's first answer, its key, whether it was right, the seconds the
// first answer took and Tutor mode's second try. The engine appends to it
// at each section's end; `proctor results` reads it.
//
// The file is text, CR LF lines, one token per field:
//   ANSWERS 1
//   restarted 2026-01-05T09:00:00Z          (only after a damaged file)
//   attempt BEGIN END MODE STATUS ITEMS     (UTC times; Test|Tutor; completed|abandoned)
//   N FIRST KEY right|wrong SECONDS SECOND CHOICES
//   ...      (FIRST: A-E, omitted or unreached; SECOND: A-E or -;
//             CHOICES: the letters the item showed, 0 when never shown)
//   end

#include <ctime>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/files.h"

namespace proctor {

// The most attempts the file keeps; an older one falls out.
inline constexpr size_t kHistoryAttempts = 20;

enum class FirstAnswer { Chosen, Omitted, NotReached };
enum class AttemptStatus { Completed, Abandoned };

struct ItemAnswer {
    FirstAnswer first = FirstAnswer::NotReached;
    int choice = 0;  // 1-5 when Chosen
    int key = 0;     // 1-5: the item's answer key
    bool right = false;
    long seconds = 0;   // counted for the first answer
    int secondTry = 0;  // 1-5, 0 when none
    int choices = 0;    // the letters shown, A.. (0: the item was never shown)
};

struct Attempt {
    std::string begin;  // "2026-01-05T09:00:00Z"
    std::string end;
    std::string mode;  // "Test" or "Tutor"
    AttemptStatus status = AttemptStatus::Completed;
    std::vector<ItemAnswer> items;  // item 1 at [0]
    // Items right at the first answer.
    int score() const;
};

struct AnswerHistory {
    // Set when the file before this history was damaged: when that was
    // found, so the loss is reported with the history that replaced it.
    std::string restarted;
    std::vector<Attempt> attempts;  // oldest first
};

// What is wrong with a history file, and on which line.
class HistoryDamaged : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// "2026-01-05T09:00:00Z".
std::string utcTimestamp(long long secondsSinceEpoch);
// "completed" / "abandoned".
const char* attemptStatusName(AttemptStatus status);

// A history file's bytes (CR LF or LF lines) read back; HistoryDamaged
// names the first line that does not hold together.
AnswerHistory parseAnswerHistoryText(std::string_view text);

// `attempt` becomes the newest; the oldest go past the bound.
void appendAttempt(AnswerHistory& history, Attempt attempt);

void writeAnswerHistory(TextWriter& writer, const AnswerHistory& history);

}  // namespace proctor
