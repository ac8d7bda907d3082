// SPDX-License-Identifier: MIT
#include <nlohmann/json.hpp>

#include "tools/results/formats.h"

namespace results {

namespace {

using Json = nlohmann::ordered_json;

Json topicJson(const TopicResult& topic) {
    return {{"topic", topic.category},
            {"name", topic.name},
            {"items", topic.items},
            {"missed", topic.missed},
            {"percent_correct", topic.percentCorrect}};
}

Json classTopicJson(const TopicResult& topic) {
    Json json = topicJson(topic);
    json["students"] = topic.students;
    return json;
}

Json sectionJson(const SectionResult& section) {
    Json json = {{"section", section.number},
                 {"name", section.name},
                 {"title", section.title},
                 {"items", section.items},
                 {"status", statusName(section.status)}};
    const bool taken =
        section.status == SectionStatus::Complete || section.status == SectionStatus::Incomplete;
    json["complete"] = taken ? Json(section.status == SectionStatus::Complete) : Json(nullptr);
    if (section.figures && section.score) {
        const SectionFigures& f = *section.figures;
        json["attempted"] = f.attempted;
        json["correct"] = f.correct;
        json["score"] = *section.score;
        json["percent_of_attempted"] = f.percent;
        json["average_seconds"] = averageSeconds(f);
        json["mode"] = f.mode;
    } else {
        for (const char* key :
             {"attempted", "correct", "score", "percent_of_attempted", "average_seconds", "mode"})
            json[key] = nullptr;
    }
    json["topics"] = Json::array();
    for (const TopicResult& topic : section.topics) json["topics"].push_back(topicJson(topic));
    json["missed_items"] = Json::array();
    for (const MissedItem& item : section.missed)
        json["missed_items"].push_back({{"item", item.number}, {"stem", item.stem}});
    return json;
}

Json studentJson(const StudentResults& student) {
    Json json = {{"name", student.name},
                 {"directory", student.directory},
                 {"package_title", student.packageTitle},
                 {"sections", Json::array()},
                 {"topics", Json::array()},
                 {"problems", Json::array()}};
    for (const SectionResult& section : student.sections)
        json["sections"].push_back(sectionJson(section));
    for (const TopicResult& topic : student.topics) json["topics"].push_back(topicJson(topic));
    for (const Problem& problem : student.problems) {
        json["problems"].push_back(
            {{"section", problem.section > 0 ? Json(problem.section) : Json(nullptr)},
             {"message", problem.message}});
    }
    return json;
}

// `value` as a whole document's dump would show it `depth` levels in.
void dumpAt(std::ostream& out, const Json& value, int depth) {
    // Text from the data files may hold bytes that are not UTF-8 after all;
    // they become U+FFFD rather than an exception half-way through.
    const std::string text = value.dump(2, ' ', false, Json::error_handler_t::replace);
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    size_t from = 0;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', from)) {
        out.write(text.data() + from, static_cast<std::streamsize>(at + 1 - from));
        out << indent;
        from = at + 1;
    }
    out.write(text.data() + from, static_cast<std::streamsize>(text.size() - from));
}

// An array of `count` elements, each written by `element` at `depth` + 1.
template <typename Element>
void writeArrayAt(std::ostream& out, size_t count, int depth, Element&& element) {
    if (count == 0) {
        out << "[]";
        return;
    }
    const std::string indent(static_cast<size_t>(depth) * 2, ' ');
    out << "[\n";
    for (size_t i = 0; i < count; ++i) {
        out << indent << "  ";
        element(i);
        out << (i + 1 < count ? ",\n" : "\n");
    }
    out << indent << "]";
}

// A class's document, written as it goes: a student's tree is made, written
// and let go before the next, so that the memory is one student's, not the
// class's.
void writeClassAt(std::ostream& out, const ClassResults& results, int depth) {
    const std::string field = std::string(static_cast<size_t>(depth) * 2 + 2, ' ');
    out << "{\n" << field << "\"title\": ";
    dumpAt(out, Json(results.title), depth + 1);
    out << ",\n" << field << "\"date\": ";
    dumpAt(out, Json(results.date), depth + 1);
    out << ",\n" << field << "\"students\": ";
    writeArrayAt(out, results.students.size(), depth + 1,
                 [&](size_t i) { dumpAt(out, studentJson(results.students[i]), depth + 2); });
    out << ",\n" << field << "\"topics_weakest_first\": ";
    Json topics = Json::array();
    for (const TopicResult& topic : results.topics) topics.push_back(classTopicJson(topic));
    dumpAt(out, topics, depth + 1);
    out << "\n" << std::string(static_cast<size_t>(depth) * 2, ' ') << "}";
}

}  // namespace

void writeJson(std::ostream& out, const ClassResults& results) {
    writeClassAt(out, results, 0);
    out << '\n';
}

void writeJsonByTest(std::ostream& out, const std::vector<ClassResults>& tests) {
    out << "{\n  \"date\": ";
    dumpAt(out, Json(tests.empty() ? std::string() : tests.front().date), 1);
    out << ",\n  \"tests\": ";
    writeArrayAt(out, tests.size(), 1, [&](size_t i) { writeClassAt(out, tests[i], 2); });
    out << "\n}\n";
}

}  // namespace results
