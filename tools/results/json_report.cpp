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

Json documentOf(const ClassResults& results) {
    Json document = {{"title", results.title},
                     {"date", results.date},
                     {"students", Json::array()},
                     {"topics_weakest_first", Json::array()}};
    for (const StudentResults& student : results.students)
        document["students"].push_back(studentJson(student));
    for (const TopicResult& topic : results.topics)
        document["topics_weakest_first"].push_back(classTopicJson(topic));
    return document;
}

// Text from the data files may hold bytes that are not UTF-8 after all;
// they become U+FFFD rather than an exception half-way through.
void dump(std::ostream& out, const Json& document) {
    out << document.dump(2, ' ', false, Json::error_handler_t::replace) << '\n';
}

}  // namespace

void writeJson(std::ostream& out, const ClassResults& results) {
    dump(out, documentOf(results));
}

void writeJsonByTest(std::ostream& out, const std::vector<ClassResults>& tests) {
    Json document = {{"date", tests.empty() ? std::string() : tests.front().date},
                     {"tests", Json::array()}};
    for (const ClassResults& test : tests) document["tests"].push_back(documentOf(test));
    dump(out, document);
}

}  // namespace results
