// SPDX-License-Identifier: MIT
#include "common/answer_history.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <string>

namespace proctor {

namespace {

// Turns a student's attempt history into text and back. The text is a header line, an optional
// restart time, then for each attempt a heading, its numbered items and an "end" line. Reading
// walks the caller's text through views, splits each line into words and copies what it keeps into
// the result; the first line that breaks the form throws HistoryDamaged with its line number.
// Writing produces the same form, so a word or field changed on one side must change on the other.
// Appending drops the oldest attempts, which keeps a history within the count the reader accepts.
constexpr std::string_view kHeader = "ANSWERS 1";
// Bounds both the item count in an attempt's heading and the number at the start of an item line.
constexpr int kMaxItems = 45;
// Ten days, or 864000 seconds, is the most one item may claim.
constexpr long kMaxSeconds = 10L * 24 * 3600;

// A line's words: the first few kept, all of them counted, so that a line
// with too many is told as one, with no allocation a line.
class Tokens {
  public:
    // Keeps views into the line, so the text behind it must outlive this object. Only blanks
    // separate words, and a run of them counts as one gap.
    explicit Tokens(std::string_view line) {
        size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && line[i] == ' ') ++i;
            const size_t start = i;
            while (i < line.size() && line[i] != ' ') ++i;
            if (i > start) {
                // Words past the seventh are counted but not stored. An item line of eight words
                // therefore has size 8 and is refused for not having 7.
                if (count_ < kKept) kept_[count_] = line.substr(start, i - start);
                ++count_;
            }
        }
    }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Word `i`, i < 7 (no line of the file has more).
    std::string_view operator[](size_t i) const { return kept_[i]; }

  private:
    static constexpr size_t kKept = 7;
    std::array<std::string_view, kKept> kept_{};
    size_t count_ = 0;
};

[[noreturn]] void damaged(size_t line, const std::string& what) {
    throw HistoryDamaged("line " + std::to_string(line + 1) + ": " + what);
}

// Reads a whole number from 0 to max, or throws.
long number(std::string_view text, long max, size_t line, const char* what) {
    long value = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole word has to be digits. "12x" stops early at the x, an empty word or one too large
    // for a long sets the error, and "-1" parses but is refused as negative.
    if (error != std::errc() || end != text.data() + text.size() || value < 0 || value > max)
        damaged(line, std::string("not a ") + what + ": \"" + std::string(text) + "\"");
    return value;
}

// Maps A to E onto 1 to 5, so "C" gives 3. Zero stays free to mean no letter, as secondTry uses
// it.
int letter(std::string_view text, size_t line, const char* what) {
    if (text.size() == 1 && text[0] >= 'A' && text[0] <= 'E') return text[0] - 'A' + 1;
    damaged(line, std::string("not a ") + what + " letter: \"" + std::string(text) + "\"");
}

// "YYYY-MM-DDTHH:MM:SSZ" with its digits in place.
bool isTimestamp(std::string_view text) {
    // A "d" accepts any digit and the other characters must match themselves. Only the shape is
    // tested, so a month of 13 passes.
    constexpr std::string_view form = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != form.size()) return false;
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != form[i]) return false;
    }
    return true;
}

std::string timestamp(std::string_view text, size_t line) {
    if (!isTimestamp(text)) damaged(line, "not a UTC time: \"" + std::string(text) + "\"");
    return std::string(text);
}

// Reads one item line. "3 B C wrong 42 - 5" as the third item gives choice 2, key 3, not right, 42
// seconds, no second try and 5 choices.
ItemAnswer parseItem(const Tokens& t, size_t line, size_t expected) {
    if (t.size() != 7) damaged(line, "an item needs 7 fields");
    // Items must be numbered 1, 2, 3 and so on without gaps, so a lost or repeated line is noticed
    // at once.
    if (number(t[0], kMaxItems, line, "item number") != static_cast<long>(expected))
        damaged(line, "item " + std::to_string(expected) + " expected");
    ItemAnswer item;
    if (t[1] == "omitted") {
        item.first = FirstAnswer::Omitted;
    } else if (t[1] == "unreached") {
        item.first = FirstAnswer::NotReached;
    } else {
        item.first = FirstAnswer::Chosen;
        item.choice = letter(t[1], line, "choice");
    }
    item.key = letter(t[2], line, "key");
    if (t[3] != "right" && t[3] != "wrong") damaged(line, "neither right nor wrong");
    item.right = t[3] == "right";
    // The verdict repeats what choice and key already say, and the two must agree. An omitted or
    // unreached item can therefore only be "wrong".
    if (item.right != (item.first == FirstAnswer::Chosen && item.choice == item.key))
        damaged(line, "right or wrong disagrees with the answer and the key");
    item.seconds = number(t[4], kMaxSeconds, line, "number of seconds");
    item.secondTry = t[5] == "-" ? 0 : letter(t[5], line, "second try");
    item.choices = static_cast<int>(number(t[6], 5, line, "number of choices"));
    return item;
}

}  // namespace

int Attempt::score() const {
    int right = 0;
    for (const ItemAnswer& item : items) right += item.right ? 1 : 0;
    return right;
}

std::string utcTimestamp(long long secondsSinceEpoch) {
    // The calendar by arithmetic: the C library's gmtime reads the local
    // time zone's file first, which a UTC stamp has no use for.
    using namespace std::chrono;
    const sys_seconds at{seconds{secondsSinceEpoch}};
    // floor rounds towards the past, which keeps the time of day from going negative before 1970.
    // Second -1 falls on 1969-12-31 at 23:59:59.
    const sys_days day = floor<days>(at);
    const year_month_day date{day};
    const hh_mm_ss<seconds> time{at - day};
    // A stamp with a four-digit year takes 20 characters and the closing zero.
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                  static_cast<unsigned>(date.day()), static_cast<long long>(time.hours().count()),
                  static_cast<long long>(time.minutes().count()),
                  static_cast<long long>(time.seconds().count()));
    return buffer;
}

// The parser accepts exactly these two words, so they are part of the file format and not mere
// display text.
const char* attemptStatusName(AttemptStatus status) {
    return status == AttemptStatus::Completed ? "completed" : "abandoned";
}

namespace {

// The lines of a history file one at a time, each without its CR LF: the
// file's text is read in place, never copied a line at a time.
class LinesOfText {
  public:
    explicit LinesOfText(std::string_view text) : text_(text) {}
    bool atEnd() const { return start_ >= text_.size(); }
    // Call only when atEnd is false; past the end, substr would throw.
    std::string_view take() {
        size_t end = text_.find('\n', start_);
        // A last line without a line feed runs to the end of the text.
        if (end == std::string_view::npos) end = text_.size();
        std::string_view line = text_.substr(start_, end - start_);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // Steps over the line feed. After an unterminated last line this lands one past the size,
        // which is why atEnd tests with >= and not ==.
        start_ = end + 1;
        return line;
    }

  private:
    std::string_view text_;
    size_t start_ = 0;
};

// `i` is the index of the line taken last, which a damage names.
AnswerHistory parseLines(LinesOfText& lines) {
    AnswerHistory history;
    if (lines.atEnd() || lines.take() != kHeader) damaged(0, "not an answer history");
    // A header alone is a valid, empty history, and it is what the erase writes.
    if (lines.atEnd()) return history;
    size_t i = 1;
    std::string_view line = lines.take();
    if (line.rfind("restarted ", 0) == 0) {
        const Tokens t(line);
        if (t.size() != 2) damaged(i, "restarted needs a time");
        history.restarted = timestamp(t[1], i);
        // A restart time may stand without attempts after it.
        if (lines.atEnd()) return history;
        line = lines.take();
        ++i;
    }
    for (;;) {
        const Tokens t(line);
        // An empty line is accepted only at the very end; earlier it has no words and is refused
        // as a bad attempt heading.
        if (t.empty() && lines.atEnd()) break;  // a last empty line
        if (t.size() != 6 || t[0] != "attempt") damaged(i, "an attempt expected");
        Attempt attempt;
        attempt.begin = timestamp(t[1], i);
        attempt.end = timestamp(t[2], i);
        if (t[3] != "Test" && t[3] != "Tutor") damaged(i, "mode neither Test nor Tutor");
        attempt.mode = std::string(t[3]);
        if (t[4] != "completed" && t[4] != "abandoned")
            damaged(i, "status neither completed nor abandoned");
        attempt.status = t[4] == "completed" ? AttemptStatus::Completed : AttemptStatus::Abandoned;
        // Zero items are allowed, in which case "end" follows the heading directly.
        const long count = number(t[5], kMaxItems, i, "number of items");
        attempt.items.reserve(static_cast<size_t>(count));
        for (long n = 1; n <= count; ++n) {
            if (lines.atEnd()) damaged(i, "the attempt ends early");
            const Tokens item(lines.take());
            ++i;
            attempt.items.push_back(parseItem(item, i, static_cast<size_t>(n)));
        }
        // Counts the line before it is taken, so a missing "end" is reported at the place where it
        // should stand.
        ++i;
        if (lines.atEnd() || lines.take() != "end") damaged(i, "\"end\" expected");
        // Checked before the push, so a full history is accepted and one attempt more is refused.
        if (history.attempts.size() == kHistoryAttempts) damaged(i, "more than 20 attempts");
        history.attempts.push_back(std::move(attempt));
        if (lines.atEnd()) break;
        line = lines.take();
        ++i;
    }
    return history;
}

}  // namespace

AnswerHistory parseAnswerHistoryText(std::string_view text) {
    LinesOfText list(text);
    return parseLines(list);
}

// Adds the attempt at the back and removes from the front, so the newest kHistoryAttempts remain
// in order. One over the limit removes just the oldest.
void appendAttempt(AnswerHistory& history, Attempt attempt) {
    history.attempts.push_back(std::move(attempt));
    if (history.attempts.size() > kHistoryAttempts) {
        history.attempts.erase(history.attempts.begin(),
                               history.attempts.end() - static_cast<long>(kHistoryAttempts));
    }
}

// Writes an empty history as the header line alone. Values are not checked here, so choice, key
// and secondTry must already lie within the letters the reader accepts.
void writeAnswerHistory(TextWriter& writer, const AnswerHistory& history) {
    writer.writeRecord(kHeader);
    if (!history.restarted.empty()) writer.writeRecord("restarted " + history.restarted);
    for (const Attempt& attempt : history.attempts) {
        // Built by hand: a string stream would link the C++ locale tables,
        // relocated at every start of the program that saves.
        writer.writeRecord("attempt " + attempt.begin + ' ' + attempt.end + ' ' + attempt.mode +
                           ' ' + attemptStatusName(attempt.status) + ' ' +
                           std::to_string(attempt.items.size()));
        // The number written is the position plus one, which gives the unbroken count from 1 that
        // the reader insists on.
        for (size_t n = 0; n < attempt.items.size(); ++n) {
            const ItemAnswer& item = attempt.items[n];
            std::string line = std::to_string(n + 1) + ' ';
            if (item.first == FirstAnswer::Chosen) {
                // The reverse of the reader's mapping, so choice 2 becomes B.
                line += static_cast<char>('A' + item.choice - 1);
            } else {
                line += item.first == FirstAnswer::Omitted ? "omitted" : "unreached";
            }
            line += ' ';
            line += static_cast<char>('A' + item.key - 1);
            line += item.right ? " right " : " wrong ";
            line += std::to_string(item.seconds) + ' ';
            // Zero means there was no second try and is written as "-", which keeps the line at
            // seven words.
            line += item.secondTry == 0 ? '-' : static_cast<char>('A' + item.secondTry - 1);
            line += ' ' + std::to_string(item.choices);
            writer.writeRecord(line);
        }
        writer.writeRecord("end");
    }
}

}  // namespace proctor
