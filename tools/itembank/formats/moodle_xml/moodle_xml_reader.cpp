// SPDX-License-Identifier: MIT
#include "tools/itembank/formats/moodle_xml/moodle_xml_reader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

#include "console/printable_text.h"
#include "tools/itembank/shared/html_text.h"
#include "tools/itembank/shared/xml_load.h"

namespace itembank {

namespace {

// A topic from a category path ("$course$/top/Algebra"): its last part.
// Moodle writes a "/" inside a name as "//". The one place a path becomes
// a topic, so that a rule over all of a bank's paths can take its place.
std::string topicOfPath(const std::string& path) {
    // "$course$/top/Algebra" gives three parts and the topic "Algebra"; "top/A//B" gives "top" and
    // "A/B", as the second slash of a pair is used up by the ++i.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '/') {
            parts.back() += path[i];
        } else if (i + 1 < path.size() && path[i + 1] == '/') {
            parts.back() += '/';
            ++i;
        } else {
            parts.emplace_back();
        }
    }
    // Empty parts come from a slash at the start or end; left in, one at the end would become the
    // topic.
    std::erase_if(parts, [](const std::string& part) { return collapseSpaces(part).empty(); });
    // Moodle's own root ("$course$/top") names no topic.
    if (parts.empty() || (parts.size() == 2 && collapseSpaces(parts[1]) == "top" &&
                          collapseSpaces(parts[0]).starts_with('$'))) {
        return "";
    }
    return collapseSpaces(parts.back());
}

// Markdown as a student reads it: the marks of emphasis and headings
// dropped, paragraphs and lines kept.
std::string markdownAsHtml(const std::string& text) {
    std::string html;
    size_t start = 0;
    // <= lets the text after the last '\n' through, even when it is empty; `start` then becomes
    // size() + 1 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        line.erase(0, std::min(line.find_first_not_of(" \t"), line.size()));
        // Headings and quotes lose their marks.
        const size_t marks = line.find_first_not_of("#>");
        // The marks must be followed by a space: "## Title" has marks = 2 and loses 3 characters,
        // while "#5" stays as it is.
        if (marks != std::string::npos && marks > 0 && line[marks] == ' ') line.erase(0, marks + 1);
        std::string plain;
        for (size_t i = 0; i < line.size(); ++i) {
            const bool doubled = i + 1 < line.size() && line[i + 1] == line[i];
            // Pairs go as one, so "**bold**" and "__bold__" lose their marks. A single _ is kept,
            // as in snake_case; a single * goes below.
            if ((line[i] == '*' || line[i] == '_') && doubled) {
                ++i;
                continue;
            }
            if (line[i] == '*' || line[i] == '`') continue;
            // A link shows its words: [here](address).
            if (line[i] == ']' && i + 1 < line.size() && line[i + 1] == '(') {
                // The last "[" already copied to `plain` is taken as the one that opened these
                // words. It is removed, and `i` jumps to the ")", so the address is not copied.
                // With no ")" the bracket stays as text.
                const size_t close = line.find(')', i);
                if (close != std::string::npos) {
                    const size_t open = plain.rfind('[');
                    if (open != std::string::npos) plain.erase(open, 1);
                    i = close;
                    continue;
                }
            }
            plain += line[i];
        }
        // Escaped after the marks are gone, so a "<" in the Markdown reaches the student as a
        // character and not as a tag.
        html += proctor::htmlEscaped(plain) + "<br>";
        start = end + 1;
    }
    return html;
}

// The text of an element holding <text> and a format attribute, as lines.
std::vector<std::string> moodleText(const pugi::xml_node& holder, const std::string& origin,
                                    ImportLog& log) {
    // pugixml returns an empty string for a missing element or attribute, so a holder without
    // <text> gives empty text and one without a format is read as HTML.
    const std::string raw = holder.child("text").text().get();
    const std::string format = holder.attribute("format").value();
    std::string html;
    if (format == "plain_text") {
        html = plainTextAsHtml(raw);
    } else if (format == "markdown") {
        html = markdownAsHtml(raw);
    } else if (format == "moodle_auto_format") {
        // Line breaks as written, HTML as HTML.
        for (char c : raw) html += c == '\n' ? std::string("<br>") : std::string(1, c);
    } else {
        html = raw;
    }
    // Every format is HTML by now, so one conversion and one set of warnings serve all.
    HtmlText text = htmlToText(html);
    warnAboutText(text, origin, log);
    return text.lines;
}

// `lines` is taken by value: a caller can pass a list it needs again, and the strings are moved
// out of the copy.
void append(std::vector<std::string>& to, std::vector<std::string> lines) {
    for (std::string& line : lines) to.push_back(std::move(line));
}

// What Moodle's question types are called where a teacher sees them.
std::string typeName(const std::string& type) {
    static const std::map<std::string, std::string> names = {
        {"shortanswer", "a short-answer question"},
        {"numerical", "a numerical question"},
        {"essay", "an essay question"},
        {"matching", "a matching question"},
        {"randomsamatch", "a random short-answer matching question"},
        {"description", "a description, not a question"},
        {"cloze", "an embedded-answers (cloze) question"},
        {"multianswer", "an embedded-answers (cloze) question"},
        {"calculated", "a calculated question"},
        {"calculatedsimple", "a calculated question"},
        {"calculatedmulti",
         "a calculated multiple-choice question (its numbers are drawn "
         "as it is shown)"},
        {"ddwtos", "a drag-and-drop into text question"},
        {"ddimageortext", "a drag-and-drop onto image question"},
        {"ddmarker", "a drag-and-drop markers question"},
        {"gapselect", "a select-missing-words question"},
        {"random", "a random question (drawn from a category as the quiz is shown)"},
    };
    const auto at = names.find(type);
    return at != names.end() ? at->second : "a question of type \"" + visibleText(type) + "\"";
}

struct Answer {
    // In percent: 100 is the right choice, and 0, also the value when the attribute is missing, a
    // wrong one.
    double fraction = 0;
    std::string text;
    std::vector<std::string> feedback;
};

// Kind and single-answer setting are checked before any text is converted, so these skips come
// without warnings about the text. A failed check logs one skip and returns, and the item is built
// only after the last of them.
void readQuestion(const pugi::xml_node& question, const std::string& type,
                  const std::string& origin, const std::string& category, ImportLog& log) {
    if (type != "multichoice" && type != "truefalse") {
        log.skip(origin, typeName(type));
        return;
    }
    const bool trueFalse = type == "truefalse";
    if (!trueFalse) {
        // A missing <single> counts as single-answer, since only "false" and "0" turn the question
        // away.
        const std::string single = collapseSpaces(question.child("single").text().get());
        if (single == "false" || single == "0") {
            log.skip(origin, "more than one choice may be chosen (a multiple-answer question)");
            return;
        }
    }
    std::vector<Answer> answers;
    for (pugi::xml_node a : question.children("answer")) {
        Answer answer;
        answer.fraction = a.attribute("fraction").as_double();
        answer.text = joinedLine(moodleText(a, origin, log));
        if (const pugi::xml_node f = a.child("feedback"))
            answer.feedback = moodleText(f, origin, log);
        answers.push_back(std::move(answer));
    }
    int right = 0, partial = 0;
    for (const Answer& a : answers) {
        // Compared within 1e-6, so a fraction such as "99.9999999" still counts as 100. Negative
        // ones are neither right nor partial; they are dealt with below.
        if (std::fabs(a.fraction - 100) < 1e-6) {
            ++right;
        } else if (a.fraction > 1e-6) {
            ++partial;
        }
    }
    // Asked first, so two answers of 50 % are reported as partial credit and not as having no
    // right answer.
    if (partial > 0) {
        log.skip(origin, "partial credit for a choice (only 100 % and 0 % can be held)");
        return;
    }
    if (right != 1) {
        log.skip(origin, right == 0 ? std::string("no answer gives 100 %, so none is right")
                                    : std::to_string(right) + " right answers");
        return;
    }
    if (answers.size() > 5 || answers.size() < 2) {
        log.skip(origin, std::to_string(answers.size()) + " choices (2 to 5 can be held)");
        return;
    }
    ImportedItem item;
    item.origin = origin;
    item.category = category;
    item.stem = moodleText(question.child("questiontext"), origin, log);
    // These belong to the question and not to one choice: the first is added to the key's
    // explanation, the second to that of each wrong choice.
    const std::vector<std::string> rightFeedback =
        question.child("correctfeedback")
            ? moodleText(question.child("correctfeedback"), origin, log)
            : std::vector<std::string>{};
    const std::vector<std::string> wrongFeedback =
        question.child("incorrectfeedback")
            ? moodleText(question.child("incorrectfeedback"), origin, log)
            : std::vector<std::string>{};
    bool penalised = false;
    for (size_t i = 0; i < answers.size(); ++i) {
        Answer& a = answers[i];
        const bool isKey = std::fabs(a.fraction - 100) < 1e-6;
        // Set exactly once, as `right` was checked to be 1; the general feedback below relies on
        // it as an index.
        if (isKey) item.key = static_cast<int>(i);
        if (a.fraction < -1e-6) penalised = true;
        std::string text = a.text;
        // Moodle shows its own words for true and false.
        if (trueFalse && (text == "true" || text == "True")) text = "True";
        if (trueFalse && (text == "false" || text == "False")) text = "False";
        item.choices.push_back(text);
        std::vector<std::string> explanation = std::move(a.feedback);
        // The choice's own feedback stays first; the question's follows.
        append(explanation, isKey ? rightFeedback : wrongFeedback);
        item.explanations.push_back(std::move(explanation));
    }
    if (penalised) log.warn(origin, "the negative marks of wrong choices are not kept");
    if (const pugi::xml_node general = question.child("generalfeedback")) {
        append(item.explanations[static_cast<size_t>(item.key)], moodleText(general, origin, log));
    }
    log.add(std::move(item));
}

}  // namespace

void readMoodleXml(const std::string& file, const std::string& text, ImportLog& log) {
    pugi::xml_document doc;
    // loadXml reports a fault as text, so an empty string means success. A file that cannot be
    // read as a quiz throws, while a single question that cannot be held is only skipped.
    if (const std::string fault = loadXml(text, doc); !fault.empty()) {
        throw std::runtime_error(file + ": " + fault);
    }
    const pugi::xml_node quiz = doc.document_element();
    if (localName(quiz) != "quiz") {
        throw std::runtime_error(file + ": not a Moodle XML quiz (no <quiz> element)");
    }
    // A question of type "category" sets these for the questions after it, until the next one, so
    // the order in the file matters.
    std::string category, path;
    for (pugi::xml_node question : quiz.children("question")) {
        const std::string type = question.attribute("type").value();
        if (type == "category") {
            const std::string written = question.child("category").child("text").text().get();
            category = topicOfPath(written);
            // The whole path names the topic among the bank's others; a
            // name holding Moodle's escaped "//" keeps its last part alone.
            path = category.empty() || written.find("//") != std::string::npos ? "" : written;
            continue;
        }
        std::string origin = file;
        // No line number is written where lineOf gives none above 0.
        if (const int line = lineOf(question, text); line > 0) {
            origin += ":" + std::to_string(line);
        }
        const std::string name = collapseSpaces(question.child("name").child("text").text().get());
        if (!name.empty()) origin += " (" + visibleText(name) + ")";
        // readQuestion may skip the question; the path must then not go to the item before it.
        const size_t before = log.items.size();
        readQuestion(question, type, origin, category, log);
        if (log.items.size() > before) log.items.back().categoryPath = path;
    }
}

}  // namespace itembank
