#include "tools/results/class_results.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include "reports/tally/percentages.h"

namespace results {

const char* statusName(SectionStatus status) {
    switch (status) {
        case SectionStatus::Complete:
            return "complete";
        case SectionStatus::Incomplete:
            return "incomplete";
        case SectionStatus::NotTaken:
            return "not taken";
        case SectionStatus::Damaged:
            return "damaged";
    }
    return "?";
}

bool ClassResults::hasProblems() const {
    return std::any_of(students.begin(), students.end(),
                       [](const StudentResults& s) { return !s.problems.empty(); });
}

std::vector<TopicResult> classTopics(const std::vector<StudentResults>& students) {
    std::map<int, TopicResult> pooled;
    for (const StudentResults& student : students) {
        for (const TopicResult& topic : student.topics) {
            TopicResult& sum = pooled[topic.category];
            if (sum.category == 0) {
                sum.category = topic.category;
                sum.name = topic.name;
            }
            sum.items += topic.items;
            sum.missed += topic.missed;
        }
    }
    std::vector<TopicResult> topics;
    for (auto& [category, topic] : pooled) {
        topic.percentCorrect = tally::roundedPercent(topic.items - topic.missed, topic.items);
        topics.push_back(topic);
    }
    // The topic report's exchange sort moves only on a strict "greater",
    // so it is stable: equal percentages stay in category order.
    std::stable_sort(topics.begin(), topics.end(), [](const TopicResult& a, const TopicResult& b) {
        return a.percentCorrect < b.percentCorrect;
    });
    return topics;
}

std::string averageTime(const SectionFigures& figures) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", figures.minutes, figures.seconds);
    return text;
}

}  // namespace results
