// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/aiken/aiken_reader.h"

#include <cctype>

#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/html_text.h"
#include "tools/itembank/shared/import_bounds.h"

namespace itembank {

namespace {

std::string trimmed(std::string_view line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string_view::npos) return "";
    return std::string(line.substr(first, line.find_last_not_of(" \t") - first + 1));
}

// "A. text" or "A) text": the letter, else 0.
char choiceLetter(const std::string& line) {
    if (line.size() >= 3 && std::isupper(static_cast<unsigned char>(line[0])) &&
        (line[1] == '.' || line[1] == ')') && (line[2] == ' ' || line[2] == '\t')) {
        return line[0];
    }
    return 0;
}

bool isAnswerLine(const std::string& line) {
    return line.rfind("ANSWER:", 0) == 0;
}

// A line that means to be the answer line but is not one ("ANSWER B",
// "Answer: b"): read as text it would join the next question.
bool isBrokenAnswerLine(const std::string& line) {
    if (line.size() < 7 || isAnswerLine(line)) return false;
    for (size_t i = 0; i < 6; ++i) {
        if (std::toupper(static_cast<unsigned char>(line[i])) != "ANSWER"[i]) return false;
    }
    size_t at = line.find_first_not_of(" \t", 6);
    if (at != std::string::npos &&
        std::string_view(":.-=").find(line[at]) != std::string_view::npos) {
        at = line.find_first_not_of(" \t", at + 1);
    }
    return at == line.size() - 1 && std::isalpha(static_cast<unsigned char>(line[at]));
}

struct Question {
    int line = 0;
    std::string stem;
    std::vector<std::string> choices;
    std::string letters;
    std::string answer;
    bool answered = false;
    std::string broken;  // a malformed answer line, as written
};

void finish(const std::string& file, Question& q, ImportLog& log) {
    const std::string origin = file + ":" + std::to_string(q.line);
    if (!q.broken.empty()) {
        log.skip(origin, "\"" + visibleText(q.broken) +
                             "\" is not an answer line (it is written ANSWER: and the letter)");
        return;
    }
    if (!q.answered) {
        log.skip(origin, "no ANSWER: line");
        return;
    }
    if (q.choices.size() < 2) {
        log.skip(origin, "fewer than two choices");
        return;
    }
    if (q.choices.size() > 5) {
        log.skip(origin, std::to_string(q.choices.size()) + " choices (at most 5)");
        return;
    }
    const size_t key = q.answer.size() == 1 ? q.letters.find(q.answer[0]) : std::string::npos;
    if (key == std::string::npos) {
        log.skip(origin, "ANSWER: \"" + visibleText(q.answer) + "\" is not one of the choices");
        return;
    }
    ImportedItem item;
    item.origin = origin;
    item.stem = {std::move(q.stem)};
    item.choices = std::move(q.choices);
    item.explanations.resize(item.choices.size());
    item.key = static_cast<int>(key);
    log.add(std::move(item));
}

}  // namespace

void readAiken(const std::string& file, std::string_view text, ImportLog& log) {
    // One question at a time: no table of every line of the file first.
    LineCursor lines(text);
    Question q;
    bool open = false;
    // A blank line ends the question, unless its answer line comes next or,
    // before the choices, its first choice.
    bool blank = false;
    bool dropping = false;  // a question past the bound, up to its end
    for (std::string_view raw; lines.next(raw);) {
        const int number = lines.number();
        if (raw.size() > kMostQuestionSourceBytes) {
            // Skipped as soon as it passes the bound: it is never held whole.
            log.skip(file + ":" + std::to_string(open ? q.line : number),
                     "more than " + std::to_string(kMostQuestionSourceBytes >> 10) +
                         " KiB of question text");
            q = Question{};
            open = false;
            blank = false;
            dropping = true;
            continue;
        }
        const std::string line = trimmed(raw);
        if (dropping) {
            dropping = !line.empty() && !isAnswerLine(line);
            continue;
        }
        if (line.empty()) {
            blank = open;
            continue;
        }
        const bool answerLine = isAnswerLine(line) || isBrokenAnswerLine(line);
        const bool goesOn = answerLine || (q.choices.empty() && choiceLetter(line) != 0);
        if (open && blank && !goesOn) {
            finish(file, q, log);
            open = false;
        }
        blank = false;
        if (!open && answerLine) {
            log.skip(file + ":" + std::to_string(number),
                     "an answer line with no question before it");
            continue;
        }
        if (!open) {
            q = Question{};
            q.line = number;
            q.stem = std::move(line);
            open = true;
            continue;
        }
        if (answerLine) {
            if (isAnswerLine(line)) {
                q.answer = trimmed(line.substr(7));
                q.answered = true;
            } else {
                q.broken = line;
            }
            finish(file, q, log);
            open = false;
            continue;
        }
        if (const char letter = choiceLetter(line); letter != 0) {
            q.letters += letter;
            q.choices.push_back(trimmed(std::string_view(line).substr(3)));
        } else if (q.choices.empty()) {
            q.stem += " " + line;  // a stem that goes on to a second line
        } else {
            // Choices are one line each: a line that is none after them
            // starts the next question, and this one had no answer line.
            finish(file, q, log);
            q = Question{};
            q.line = number;
            q.stem = line;
        }
    }
    if (open) finish(file, q, log);
}

bool looksLikeAiken(std::string_view text) {
    bool answer = false;
    LineCursor lines(text);
    for (std::string_view line; lines.next(line);) {
        const std::string t = trimmed(line);
        if (t.rfind("//", 0) == 0) continue;
        if (t.find('{') != std::string::npos) return false;
        if (isAnswerLine(t) || isBrokenAnswerLine(t)) answer = true;
    }
    return answer;
}

}  // namespace itembank
