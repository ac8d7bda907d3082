// SPDX-License-Identifier: MIT
#include "tools/results/class_results.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <regex>

#include "reports/common/percentages.h"

namespace results {

// Turns the results of single students into figures for the class and into short texts for the
// reports: topics pooled over the class, the mean and median of a section, times, and the question
// picked out of an item's text. The functions share no state and leave their input unchanged.
// Percentages, means and medians are whole numbers.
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
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new status is not handled.
    return "?";
}

bool ClassResults::hasProblems() const {
    return std::any_of(students.begin(), students.end(),
                       [](const StudentResults& s) { return !s.problems.empty(); });
}

// Items and misses are summed before the percentage is taken, so students with more items weigh
// more: 1 missed of 2 and 0 missed of 8 count as 9 right of 10, not as the mean of 50 and 100.
std::vector<TopicResult> classTopics(const std::vector<StudentResults>& students) {
    std::map<int, TopicResult> pooled;
    for (const StudentResults& student : students) {
        for (const TopicResult& topic : student.topics) {
            TopicResult& sum = pooled[topic.category];
            // A category of 0 marks an entry the map has just created, so real categories must not
            // be 0. The name comes from the first student who has the topic.
            if (sum.category == 0) {
                sum.category = topic.category;
                sum.name = topic.name;
            }
            sum.items += topic.items;
            sum.missed += topic.missed;
            sum.students += 1;
        }
    }
    std::vector<TopicResult> topics;
    // The map is walked in category order, which the stable sort below relies on for ties.
    for (auto& [category, topic] : pooled) {
        topic.percentCorrect = proctor::roundedPercent(topic.items - topic.missed, topic.items);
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
    // The seconds are padded to two digits: 1 minute and 5 seconds give "1:05".
    std::snprintf(text, sizeof text, "%d:%02d", figures.minutes, figures.seconds);
    return text;
}

int averageSeconds(const SectionFigures& figures) {
    return figures.minutes * 60 + figures.seconds;
}

SectionSummary summarise(const ClassResults& results, int section) {
    std::vector<int> scores;
    for (const StudentResults& student : results.students) {
        for (const SectionResult& s : student.sections)
            if (s.number == section && s.score) scores.push_back(*s.score);
    }
    SectionSummary summary;
    summary.students = static_cast<int>(scores.size());
    // Leaves early with a count of 0, since the mean would divide by zero and the median would
    // read before the start of the list.
    if (scores.empty()) return summary;
    std::sort(scores.begin(), scores.end());
    long total = 0;
    for (const int score : scores) total += score;
    const long n = static_cast<long>(scores.size());
    // Rounds to the nearest whole number, halves up: 64 and 65 give (258 + 2) / 4 = 65. The median
    // of an even count rounds the same way.
    summary.mean = static_cast<int>((2 * total + n) / (2 * n));
    const size_t middle = scores.size() / 2;
    summary.median =
        scores.size() % 2 == 1 ? scores[middle] : (scores[middle - 1] + scores[middle] + 1) / 2;
    return summary;
}

namespace {

// "Passage 1", "Passages 2 and 3", "Graph/Table 4", "Refer to the bookshop
// table.", "See the passage.": a line that only points at material.
bool refersToMaterial(const std::string& line) {
    // Built once, as compiling a regex is slow. The first branch allows only numbers and joining
    // signs after the word, so "Passage 1 is about bees" does not match; the second accepts
    // whatever follows "refer to", "see", "use" or "look at".
    static const std::regex reference(
        R"(^\s*(((passage|graph|table|chart|figure|hint|graph/table)s?[\s\d/,&-]*(and[\s\d]+)?\.?)|((refer to|see|use|look at) .*))\s*$)",
        std::regex::icase | std::regex::ECMAScript);
    return std::regex_match(line, reference);
}

bool startsCharacter(char c) {
    // In UTF-8 the later bytes of a character have the form 10xxxxxx: of the two bytes of "é", C3
    // starts a character and A9 does not.
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

// Characters, not bytes: the text is UTF-8.
std::string cutToCharacters(const std::string& text, size_t width) {
    size_t count = 0;
    for (const char c : text) count += startsCharacter(c);
    if (count <= width) return text;
    size_t kept = 0;
    size_t end = 0;
    for (; end < text.size(); ++end) {
        // Stops at the first byte of character number width - 2, so the cut never splits a
        // character. With a width of 10, seven characters and the three dots remain. The width
        // must be at least 3, as the subtraction is unsigned.
        if (startsCharacter(text[end]) && kept++ == width - 3) break;
    }
    return text.substr(0, end) + "...";
}

}  // namespace

// Drops blank lines and lines that only point at material, joins the rest with spaces and takes
// the last sentence ending in "?". Without a question mark the first remaining line is used, and
// with no lines left the result is empty.
std::string questionSentence(const std::vector<std::string>& stemLines, size_t width) {
    std::vector<std::string> lines;
    for (const std::string& line : stemLines) {
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || refersToMaterial(line)) continue;
        lines.push_back(line.substr(first, line.find_last_not_of(" \t") - first + 1));
    }
    if (lines.empty()) return {};
    std::string text;
    for (const std::string& line : lines) text += (text.empty() ? "" : " ") + line;
    // The last sentence that asks: it ends in "?" and starts after the end
    // of the sentence before it.
    const size_t mark = text.rfind('?');
    std::string sentence = lines.front();
    if (mark != std::string::npos) {
        size_t start = 0;
        for (size_t i = mark; i-- > 0;) {
            const char c = text[i];
            // The space after the sign keeps a decimal point from ending a sentence: in "Ann has
            // 3.5 kg. How much is left?" the search stops after "kg" and gives "How much is
            // left?".
            if ((c == '.' || c == '?' || c == '!' || c == ':') && i + 1 < text.size() &&
                text[i + 1] == ' ') {
                start = i + 2;
                break;
            }
        }
        sentence = text.substr(start, mark - start + 1);
    }
    return cutToCharacters(sentence, width);
}

}  // namespace results
