/*
 * Turns a question bank in the Aiken text format into items for the importer. Each line is trimmed
 * and then read as the start of a stem, a lettered choice, the closing answer line, or a
 * continuation of the text before it. The lines gather in one Question, and the answer line hands
 * it to finish, which logs either an item or the reason it was skipped. A separate test tells
 * Aiken text from text that uses braces.
 */
#include "tools/itembank/aiken_reader.h"

#include <cctype>

#include "tools/itembank/cp437_text.h"
#include "tools/itembank/html_text.h"

namespace itembank {

namespace {

std::string trimmed(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) return "";
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// "A. text" or "A) text": the letter, else 0.
char choiceLetter(const std::string& line) {
    // A trimmed line cannot end in a blank, so a match always has text after the letter; a bare
    // "A." is read as running text instead.
    if (line.size() >= 3 && std::isupper(static_cast<unsigned char>(line[0])) &&
        (line[1] == '.' || line[1] == ')') && (line[2] == ' ' || line[2] == '\t')) {
        return line[0];
    }
    return 0;
}

bool isAnswerLine(const std::string& line) {
    return line.rfind("ANSWER:", 0) == 0;
}

struct Question {
    int line = 0;
    std::string stem;
    std::vector<std::string> choices;
    // Runs parallel to choices: letters[i] is the letter that stood before choices[i].
    std::string letters;
    std::string answer;
    bool answered = false;
};

void finish(const std::string& file, Question& q, ImportLog& log) {
    const std::string origin = file + ":" + std::to_string(q.line);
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
    // The key is the answer's place among the letters seen, from 0: with choices A, B and D,
    // "ANSWER: D" gives 2. An empty answer or one of several characters finds no place.
    const size_t key = q.answer.size() == 1 ? q.letters.find(q.answer[0]) : std::string::npos;
    if (key == std::string::npos) {
        log.skip(origin, "ANSWER: \"" + visibleText(q.answer) + "\" is not one of the choices");
        return;
    }
    ImportedItem item;
    item.origin = origin;
    item.stem = {q.stem};
    item.choices = q.choices;
    item.explanations.resize(q.choices.size());
    item.key = static_cast<int>(key);
    log.items.push_back(std::move(item));
}

}  // namespace

void readAiken(const std::string& file, std::string_view text, ImportLog& log) {
    const std::vector<std::string> lines = splitLines(text).lines;
    Question q;
    bool open = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string line = trimmed(lines[i]);
        const int number = static_cast<int>(i + 1);
        if (line.empty()) {
            // A question ends at its answer line; a blank line before it
            // only separates the stem from nothing.
            continue;
        }
        // The first line of a question is its stem whatever it looks like, even "A. text".
        if (!open) {
            q = Question{};
            q.line = number;
            q.stem = line;
            open = true;
            continue;
        }
        if (isAnswerLine(line)) {
            q.answer = trimmed(line.substr(7));
            q.answered = true;
            finish(file, q, log);
            open = false;
            continue;
        }
        if (const char letter = choiceLetter(line); letter != 0) {
            q.letters += letter;
            q.choices.push_back(trimmed(line.substr(3)));
        } else if (q.choices.empty()) {
            q.stem += " " + line;  // a stem that goes on to a second line
        } else {
            q.choices.back() += " " + line;
        }
    }
    // Text that ends inside a question is logged as having no answer line, not dropped silently.
    if (open) finish(file, q, log);
}

bool looksLikeAiken(std::string_view text) {
    bool answer = false;
    for (const std::string& line : splitLines(text).lines) {
        const std::string t = trimmed(line);
        // A "//" line is a comment in GIFT, so a brace or an answer line inside it decides
        // nothing.
        if (t.rfind("//", 0) == 0) continue;
        // GIFT writes its answers in braces; one brace rules Aiken out, even after an answer line
        // was seen.
        if (t.find('{') != std::string::npos) return false;
        if (isAnswerLine(t)) answer = true;
    }
    return answer;
}

}  // namespace itembank
