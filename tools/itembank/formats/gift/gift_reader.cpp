// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/gift/gift_reader.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "tools/itembank/shared/cp437_text.h"
#include "tools/itembank/shared/html_text.h"
#include "tools/itembank/shared/import_bounds.h"

namespace itembank {

namespace {

// Turns GIFT text into items in the log, or into skip lines with their reasons. readGift cuts the
// text into blocks at blank lines and $CATEGORY: lines and hands them to readQuestion, which takes
// off the name and format mark, finds the braces and tells the kind of question from what stands
// between them. Text keeps its backslashes until the splitting is done; convertText resolves them
// last, so that an escaped sign is not taken for syntax.
enum class GiftFormat { Plain, Html };

// Finds `what` at or after `from`, not preceded by its escape.
size_t findUnescaped(std::string_view text, std::string_view what, size_t from = 0) {
    if (what.empty()) return from < text.size() ? from : std::string_view::npos;
    const char first = what.front();
    for (size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        // The character after a backslash is passed over, whatever it is: in "a\}b}" a search for
        // "}" jumps from index 1 to 3 and returns 4.
        if (c == '\\') {
            ++i;
            continue;
        }
        // Compared whole only where the first byte agrees.
        if (c == first && text.compare(i, what.size(), what) == 0) return i;
    }
    return std::string_view::npos;
}

// The result points into `text` and lives only as long as it. The casts are needed because isspace
// is undefined for negative values, which bytes above 127 give where char is signed.
std::string_view trimmedView(std::string_view text) {
    size_t first = 0, last = text.size();
    while (first < last && std::isspace(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && std::isspace(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

std::string trim(std::string_view text) {
    return std::string(trimmedView(text));
}

// GIFT's escapes: a backslash before any other character (TeX's \frac)
// is the author's own.
bool isGiftEscape(char c) {
    return c == '\\' || c == '~' || c == '=' || c == '#' || c == '{' || c == '}' || c == ':' ||
           c == 'n';
}

// GIFT text to lines: escapes resolved, "\n" a line break, a line end of
// the file a space.
std::vector<std::string> plainLines(std::string_view raw) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\\' && i + 1 < raw.size() && isGiftEscape(raw[i + 1])) {
            // Moving `i` on uses up the escaped character, so "\\n" in the file gives a backslash
            // and an n, not a line break.
            const char next = raw[++i];
            if (next == 'n') {
                lines.emplace_back();
            } else {
                lines.back() += next;
            }
        } else if (c == '\n' || c == '\r') {
            // A "\r\n" gives one space, and a line end at the start of a line or after a space
            // gives none.
            if (!lines.back().empty() && lines.back().back() != ' ') lines.back() += ' ';
        } else {
            lines.back() += c;
        }
    }
    for (std::string& line : lines) {
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) {
            line.pop_back();
        }
    }
    // Leading empty lines go in one erase: a text of a million "\n" is
    // not a million moves of the rest.
    const auto firstText = std::find_if(
        lines.begin(), lines.end(), [](const std::string& line) { return !trim(line).empty(); });
    lines.erase(lines.begin(), firstText);
    while (!lines.empty() && trim(lines.back()).empty()) lines.pop_back();
    if (!lines.empty()) {
        std::string& first = lines.front();
        // The text's own first line starts where the author's text does;
        // leading spaces after a "\n" are layout and stay.
        first.erase(0, first.find_first_not_of(' '));
    }
    return lines;
}

// `b` must be in upper case, since only the characters of `a` are raised.
bool equalsNoCase(std::string_view a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == y;
           });
}

// A leading "[html]", "[moodle]", "[plain]" or "[markdown]" mark: taken
// off `raw`, and the format it names; else `fallback`.
GiftFormat takeFormatMark(std::string_view& raw, GiftFormat fallback) {
    // `raw` changes only when a known mark is found, so a bracket that belongs to the text, as in
    // "[a] is first", stays in it.
    size_t at = 0;
    while (at < raw.size() && std::isspace(static_cast<unsigned char>(raw[at]))) ++at;
    if (at >= raw.size() || raw[at] != '[') return fallback;
    const size_t end = raw.find(']', at);
    if (end == std::string_view::npos) return fallback;
    const std::string_view name = raw.substr(at + 1, end - at - 1);
    GiftFormat format = fallback;
    if (equalsNoCase(name, "HTML") || equalsNoCase(name, "MOODLE")) {
        format = GiftFormat::Html;
    } else if (equalsNoCase(name, "PLAIN") || equalsNoCase(name, "MARKDOWN")) {
        format = GiftFormat::Plain;
    } else {
        return fallback;
    }
    raw.remove_prefix(end + 1);
    return format;
}

// A text of the question in its format: the question's own, or that of a
// mark of its own ("~[plain]a <b>", "#[html]<b>no</b>").
std::vector<std::string> convertText(std::string_view raw, GiftFormat questionFormat,
                                     const std::string& origin, ImportLog& log) {
    const GiftFormat format = takeFormatMark(raw, questionFormat);
    if (format == GiftFormat::Plain) {
        const HtmlText text = plainToText(plainLines(raw));
        warnAboutText(text, origin, log);
        return text.lines;
    }
    std::string html;
    for (size_t i = 0; i < raw.size(); ++i) {
        // Escapes go before htmlToText runs, so that a tag written with them, as <img
        // src\="a.png">, is whole HTML by then.
        if (raw[i] == '\\' && i + 1 < raw.size() && isGiftEscape(raw[i + 1])) {
            const char next = raw[++i];
            html += next == 'n' ? std::string("<br>") : std::string(1, next);
        } else {
            html += raw[i];
        }
    }
    HtmlText text = htmlToText(html);
    warnAboutText(text, origin, log);
    return text.lines;
}

// Trailing slashes go first, as they would leave an empty last part: "top/Geometry/" gives
// "Geometry".
std::string lastPathComponent(const std::string& path) {
    std::string name = trim(path);
    while (!name.empty() && name.back() == '/') name.pop_back();
    const size_t slash = name.rfind('/');
    return trim(slash == std::string::npos ? name : name.substr(slash + 1));
}

struct Answer {
    // Set from the sign, = or ~; a weight overrules it in readQuestion.
    bool correct = false;
    std::optional<std::string> weight;  // between the % marks, as written
    std::string text;                   // raw
    std::string feedback;               // raw
};

// What a weight gives: full credit, none, or (unparsed, or anything else)
// a weight proctor cannot hold.
enum class Credit { Full, None, Other };

// `used` catches a number with more behind it, such as "100x". stod throws on text that is no
// number and on a value out of range, and both end as Other. "nan" parses but equals neither 100
// nor 0, so it is Other as well.
Credit creditOf(const std::string& weight) {
    try {
        size_t used = 0;
        const double value = std::stod(weight, &used);
        if (used != weight.size()) return Credit::Other;
        if (value == 100) return Credit::Full;
        if (value == 0) return Credit::None;
    } catch (const std::exception&) {
    }
    return Credit::Other;
}

// The "=" and "~" answers of a brace section (without its "####" part).
std::vector<Answer> splitAnswers(std::string_view section, std::string& before) {
    // The first pass cuts at unescaped = and ~ signs, the second takes weight and feedback out of
    // each piece. Text ahead of the first sign goes to `before`, where the caller can see it and
    // refuse the question.
    std::vector<Answer> answers;
    size_t i = 0;
    std::string* into = &before;
    for (; i < section.size(); ++i) {
        const char c = section[i];
        // The pair is copied with its backslash, since findUnescaped and convertText must still
        // see that the sign was escaped.
        if (c == '\\' && i + 1 < section.size()) {
            *into += c;
            *into += section[++i];
            continue;
        }
        if (c == '=' || c == '~') {
            answers.push_back({c == '=', std::nullopt, "", ""});
            // Set again after each push_back, which may move the answers in memory and leave the
            // old pointer dangling.
            into = &answers.back().text;
            continue;
        }
        *into += c;
    }
    for (Answer& answer : answers) {
        std::string body = trim(answer.text);
        // "%50%a" gives the weight "50" and the text "a"; with no second % the whole piece stays
        // text.
        if (body.size() > 1 && body[0] == '%') {
            const size_t end = body.find('%', 1);
            if (end != std::string::npos) {
                answer.weight = trim(body.substr(1, end - 1));
                body = trim(body.substr(end + 1));
            }
        }
        // The weight is off by now, so this splits the answer's own text at the first #; later
        // ones stay in the feedback.
        const size_t hash = findUnescaped(body, "#");
        answer.text = hash == std::string::npos ? body : trim(body.substr(0, hash));
        answer.feedback = hash == std::string::npos ? "" : trim(body.substr(hash + 1));
    }
    return answers;
}

struct Block {
    int line = 0;
    std::string text;
};

// The checks run from the outside in: braces, kind of question, then the answers and their
// weights. A failed check logs one skip and returns before log.add, so a half-read item does not
// reach the log.
void readQuestion(const std::string& file, const Block& block, const std::string& category,
                  ImportLog& log) {
    std::string_view text = block.text;
    std::string origin = file + ":" + std::to_string(block.line);
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    if (text.substr(at, 2) == "::") {
        // Without a closing "::" the colons are ordinary text and stay in the stem.
        const size_t end = findUnescaped(text, "::", at + 2);
        if (end != std::string_view::npos) {
            const std::string name = trim(text.substr(at + 2, end - at - 2));
            if (!name.empty()) origin += " (" + visibleText(name) + ")";
            at = end + 2;
        }
    }
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    std::string_view marked = text.substr(at);
    const GiftFormat format = takeFormatMark(marked, GiftFormat::Plain);
    // takeFormatMark shortens the view only at its front, so the difference in length is where the
    // stem starts in `text`.
    at = text.size() - marked.size();
    const size_t open = findUnescaped(text, "{", at);
    if (open == std::string_view::npos) {
        log.skip(origin, "a description, not a question (no answers in { })");
        return;
    }
    const size_t close = findUnescaped(text, "}", open + 1);
    if (close == std::string_view::npos) {
        log.skip(origin, "the answers have no closing }");
        return;
    }
    std::string_view section = text.substr(open + 1, close - open - 1);
    std::string general;
    // Taken off before the answers are split, or splitAnswers would read the #### as feedback of
    // the last answer.
    if (const size_t mark = findUnescaped(section, "####"); mark != std::string_view::npos) {
        general = trim(section.substr(mark + 4));
        section = section.substr(0, mark);
    }
    const std::string answersText = trim(section);
    // Not trimmed, so the space before the blank stays: "Grant is " gives "Grant is _____ in
    // Grant's tomb."
    const std::string before(text.substr(at, open - at));
    const std::string after = trim(text.substr(close + 1));
    // Text after the answers makes the missing-word form: the answers
    // stand where the blank is.
    const std::string stemRaw = after.empty() ? before : before + "_____ " + after;

    ImportedItem item;
    item.origin = origin;
    item.category = category;
    item.stem = convertText(stemRaw, format, origin, log);
    if (answersText.empty()) {
        log.skip(origin, "an essay question (no answers)");
        return;
    }
    // Asked before the feedback split below, which would find an empty text ahead of this #.
    if (answersText[0] == '#') {
        log.skip(origin, "a numerical question");
        return;
    }
    const size_t firstHash = findUnescaped(answersText, "#");
    const std::string truth = trim(answersText.substr(0, firstHash));
    if (equalsNoCase(truth, "T") || equalsNoCase(truth, "TRUE") || equalsNoCase(truth, "F") ||
        equalsNoCase(truth, "FALSE")) {
        const bool isTrue = std::toupper(static_cast<unsigned char>(truth[0])) == 'T';
        std::string wrongFeedback, rightFeedback;
        // The first feedback is for a wrong reply, the second for a right one: "T#No#Yes" puts
        // "Yes" at index 0, True, and "No" at index 1, False.
        if (firstHash != std::string::npos) {
            const std::string rest = answersText.substr(firstHash + 1);
            const size_t second = findUnescaped(rest, "#");
            wrongFeedback = trim(rest.substr(0, second));
            if (second != std::string::npos) rightFeedback = trim(rest.substr(second + 1));
        }
        item.choices = {"True", "False"};
        item.key = isTrue ? 0 : 1;
        item.explanations.resize(2);
        item.explanations[item.key] = convertText(rightFeedback, format, origin, log);
        item.explanations[1 - item.key] = convertText(wrongFeedback, format, origin, log);
    } else {
        std::string outside;
        const std::vector<Answer> answers = splitAnswers(answersText, outside);
        if (answers.empty()) {
            // One right answer may stand without its "=".
            log.skip(origin, "a short-answer question (one answer without = or ~)");
            return;
        }
        if (!trim(outside).empty()) {
            log.skip(origin, "text before the first = or ~ answer");
            return;
        }
        int correct = 0;
        bool anyWrong = false;
        for (const Answer& answer : answers) {
            if (answer.correct && findUnescaped(answer.text, "->") != std::string::npos) {
                log.skip(origin, "a matching question");
                return;
            }
            if (answer.weight && creditOf(*answer.weight) == Credit::Other) {
                log.skip(origin, "an answer weighted " + visibleText(*answer.weight) +
                                     " % (only 100 % and 0 % can be held)");
                return;
            }
            // A weight beats the sign: "~%100%yes" is right although it starts with ~.
            const bool right =
                answer.weight ? creditOf(*answer.weight) == Credit::Full : answer.correct;
            if (right) ++correct;
            if (!right) anyWrong = true;
        }
        // Tested before the count, so "{=no one =nobody}" is named a short-answer question rather
        // than 2 correct answers.
        if (!anyWrong) {
            log.skip(origin, "a short-answer question (no ~ wrong answers)");
            return;
        }
        if (correct != 1) {
            log.skip(origin, correct == 0 ? std::string("no correct answer")
                                          : std::to_string(correct) + " correct answers");
            return;
        }
        if (answers.size() > 5) {
            log.skip(origin, std::to_string(answers.size()) + " choices (at most 5)");
            return;
        }
        // choices and explanations grow together, one entry per answer, so `key` indexes both.
        for (size_t i = 0; i < answers.size(); ++i) {
            const Answer& answer = answers[i];
            const bool right =
                answer.weight ? creditOf(*answer.weight) == Credit::Full : answer.correct;
            if (right) item.key = static_cast<int>(i);
            std::string choice;
            for (const std::string& line : convertText(answer.text, format, origin, log)) {
                choice += (choice.empty() ? "" : " ") + collapseSpaces(line);
            }
            item.choices.push_back(choice);
            item.explanations.push_back(convertText(answer.feedback, format, origin, log));
        }
    }
    // General feedback follows the key's own. Both branches have filled explanations past item.key
    // by now, so the index is in range.
    if (!general.empty()) {
        std::vector<std::string>& explanation = item.explanations[item.key];
        for (std::string& line : convertText(general, format, origin, log)) {
            explanation.push_back(std::move(line));
        }
    }
    log.add(std::move(item));
}

}  // namespace

void readGift(const std::string& file, std::string_view text, ImportLog& log) {
    // Each question is read as soon as its block ends: no table of every
    // line or block of the file first, so that the item bound is met
    // before a file of a million tiny questions has taken the memory.
    std::string category, path;
    Block block;
    bool open = false;
    const auto finishBlock = [&] {
        // An open block without text went past the bound and has its skip line already.
        if (open && !block.text.empty()) {
            // readQuestion does not say whether it kept the question; without this count a skipped
            // one would change the path of an earlier item.
            const size_t before = log.items.size();
            readQuestion(file, block, category, log);
            if (log.items.size() > before) log.items.back().categoryPath = path;
        }
        open = false;
    };
    LineCursor lines(text);
    for (std::string_view line; lines.next(line);) {
        const int number = lines.number();
        const std::string_view trimmed = trimmedView(line);
        // A comment line does not end the block, so one may stand inside a question.
        if (trimmed.rfind("//", 0) == 0) continue;
        if (trimmed.empty()) {
            finishBlock();
            continue;
        }
        if (trimmed.rfind("$CATEGORY:", 0) == 0) {
            finishBlock();
            path = trim(trimmed.substr(10));
            category = lastPathComponent(path);
            continue;
        }
        if (!open) block = Block{number, ""};
        // `open` is still false on a block's first line, and from then on the text holds at least
        // that line's '\n', so it is empty here only after the clear() below.
        if (open && block.text.empty()) continue;  // a block past the bound, skipped
        open = true;
        // >= leaves room for the '\n' added below, so the held text stays within the bound.
        if (block.text.size() + line.size() >= kMostQuestionSourceBytes) {
            // Skipped as soon as it passes the bound: it is never held whole.
            log.skip(file + ":" + std::to_string(block.line),
                     "more than " + std::to_string(kMostQuestionSourceBytes >> 10) +
                         " KiB of question text");
            block.text.clear();
            continue;
        }
        block.text += line;
        block.text += '\n';
    }
    // The last question may end with the text, with no blank line after it.
    finishBlock();
}

}  // namespace itembank
