// SPDX-License-Identifier: MIT
#include <nlohmann/json.hpp>

#include "tools/results/formats.h"
#include "tools/results/json_stream.h"

namespace results {

namespace {

using Json = nlohmann::ordered_json;

// Writes class results as indented JSON, either one class as a whole document or several tests
// under a shared date. The outer levels are written by hand straight to the stream, with the
// nesting depth passed down so that each part indents itself to fit. Each student and the class's
// topic list go through a JsonStream of their own that starts at that depth. A JsonStream holds
// text back until it is destroyed, so it must be gone before anything else is written to the same
// output.
void writeTopic(JsonStream& json, const TopicResult& topic, bool withStudents) {
    json.beginObject();
    json.member("topic", topic.category);
    json.member("name", topic.name);
    json.member("items", topic.items);
    json.member("missed", topic.missed);
    json.member("percent_correct", topic.percentCorrect);
    // Only the class's own topic list asks for this count; the lists of a section and of a student
    // leave it out.
    if (withStudents) {
        json.member("students", topic.students);
    }
    json.endObject();
}

// Every key is written for every section, with null where there is no figure, so a reader can rely
// on the same set of keys.
void writeSection(JsonStream& json, const SectionResult& section) {
    json.beginObject();
    json.member("section", section.number);
    json.member("name", section.name);
    json.member("title", section.title);
    json.member("items", section.items);
    json.member("status", statusName(section.status));
    json.key("complete");
    // Three outcomes: true for a complete section, false for an incomplete one, and null for any
    // other status.
    const bool taken =
        section.status == SectionStatus::Complete || section.status == SectionStatus::Incomplete;
    if (taken) {
        json.value(section.status == SectionStatus::Complete);
    } else {
        json.null();
    }
    // Both must be present. With only one of them, the five numbers and the mode are all null.
    const bool figures = section.figures && section.score;
    const auto number = [&](const char* key, int value) {
        json.key(key);
        if (figures) {
            json.value(value);
        } else {
            json.null();
        }
    };
    // The arguments below are evaluated even when null will be written, so an empty set of figures
    // stands in and the missing optional is not dereferenced.
    const SectionFigures f = figures ? *section.figures : SectionFigures{};
    number("attempted", f.attempted);
    number("correct", f.correct);
    number("score", figures ? *section.score : 0);
    number("percent_of_attempted", f.percent);
    number("average_seconds", averageSeconds(f));
    json.key("mode");
    if (figures) {
        json.value(f.mode);
    } else {
        json.null();
    }
    json.key("topics");
    json.beginArray();
    for (const TopicResult& topic : section.topics) writeTopic(json, topic, false);
    json.endArray();
    json.key("missed_items");
    json.beginArray();
    for (const MissedItem& item : section.missed) {
        json.beginObject();
        json.member("item", item.number);
        json.member("stem", item.stem);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// A student's object, written as it goes: no tree of it is made.
void writeStudent(std::ostream& out, const StudentResults& student, int depth) {
    // The caller has already indented the line, and the first brace adds no line break. The
    // remaining text reaches the output when this object goes at the end of the function, before
    // writeArrayAt adds the comma.
    JsonStream json(out, depth);
    json.beginObject();
    json.member("name", student.name);
    json.member("directory", student.directory);
    json.member("package_title", student.packageTitle);
    json.key("sections");
    json.beginArray();
    for (const SectionResult& section : student.sections) writeSection(json, section);
    json.endArray();
    json.key("topics");
    json.beginArray();
    for (const TopicResult& topic : student.topics) writeTopic(json, topic, false);
    json.endArray();
    json.key("problems");
    json.beginArray();
    for (const Problem& problem : student.problems) {
        json.beginObject();
        json.key("section");
        // A problem tied to no section has a number of 0 or less here and is shown as null.
        if (problem.section > 0) {
            json.value(problem.section);
        } else {
            json.null();
        }
        json.member("message", problem.message);
        json.endObject();
    }
    json.endArray();
    json.endObject();
}

// `value` as a whole document's dump would show it `depth` levels in.
void dumpAt(std::ostream& out, const Json& value, int depth) {
    // Text from the data files may hold bytes that are not UTF-8 after all;
    // they become U+FFFD rather than an exception half-way through.
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    size_t from = 0;
    // The dump is laid out from column 0, so the indent is added after each line break. The first
    // line gets none, as the caller is already in position. A line break inside a string is dumped
    // as an escape, so it is not found here.
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
        out << indent;
        from = at + 1;
    }
    // What follows the last line break; for a plain string that is the whole text.
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

// An array of `count` elements, each written by `element` at `depth` + 1.
template <typename Element>
void writeArrayAt(std::ostream& out, size_t count, int depth, Element&& element) {
    // An empty array stays on one line, as JsonStream writes it too.
    if (count == 0) {
        out << "[]";
        return;
    }
    // The depth is that of the line holding the opening bracket. At depth 1 the elements start at
    // column 4 and the closing bracket at column 2.
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out << "[\n";
    for (size_t i = 0; i < count; ++i) {
        out << indent << "  ";
        element(i);
        out << (i + 1 < count ? ",\n" : "\n");
    }
    out << indent << "]";
}

// A class's document, written as it goes, so that the memory is the
// class's results, not a tree of them.
void writeClassAt(std::ostream& out, const ClassResults& results, int depth) {
    // Members stand one level inside the braces: 2 spaces at depth 0, and 6 for a class at depth 2
    // within the list of tests.
    const std::string field = std::string(static_cast<size_t>(depth) * 2 + 2, ' ');
    out << "{\n" << field << "\"title\": ";
    dumpAt(out, Json(results.title), depth + 1);
    out << ",\n" << field << "\"date\": ";
    dumpAt(out, Json(results.date), depth + 1);
    out << ",\n" << field << "\"students\": ";
    writeArrayAt(out, results.students.size(), depth + 1,
                 [&](size_t i) { writeStudent(out, results.students[i], depth + 2); });
    out << ",\n" << field << "\"topics_weakest_first\": ";
    {
        JsonStream topics(out, depth + 1);  // all written when it goes
        topics.beginArray();
        for (const TopicResult& topic : results.topics) writeTopic(topics, topic, true);
        topics.endArray();
    }
    out << "\n" << std::string(static_cast<size_t>(depth) * 2, ' ') << "}";
}

}  // namespace

// The class is the whole document, so it starts at depth 0.
void writeJson(std::ostream& out, const ClassResults& results) {
    writeClassAt(out, results, 0);
    out << '\n';
}

void writeJsonByTest(std::ostream& out, const std::vector<ClassResults>& tests) {
    out << "{\n  \"date\": ";
    // The date is taken from the first test. With no tests it is an empty string, and the list
    // below becomes [].
    dumpAt(out, Json(tests.empty() ? std::string() : tests.front().date), 1);
    out << ",\n  \"tests\": ";
    // The list sits at depth 1, so each class must be told 2 for its lines to match the indent
    // written before it.
    writeArrayAt(out, tests.size(), 1, [&](size_t i) { writeClassAt(out, tests[i], 2); });
    out << "\n}\n";
}

}  // namespace results
