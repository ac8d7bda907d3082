#pragma once
// A class's results as the teacher's export sees them: per student, per
// section its figures, topics and missed items, and what could not be read.
// Every text here is UTF-8 (the data files' code page 437 converted).

#include <optional>
#include <string>
#include <vector>

namespace results {

enum class SectionStatus {
    Complete,    // saved, and the test has gone on past it
    Incomplete,  // saved, but left early (the student is offered it again)
    NotTaken,    // no result recorded (never taken, or erased)
    Damaged,     // its results file could not be read whole
};

// "complete", "incomplete", "not taken", "damaged".
const char* statusName(SectionStatus status);

struct TopicResult {
    int category = 0;  // 1..45, the line of CATNAMES
    std::string name;
    int items = 0;
    int missed = 0;
    int percentCorrect = 0;  // rounded as the topic report rounds
};

struct MissedItem {
    int number = 0;
    std::string stem;  // the first line of the item's stem; empty when unreadable
};

// What the engine stored in the section index when the section was saved.
struct SectionFigures {
    int attempted = 0;
    int correct = 0;  // at the first try
    int percent = 0;  // of attempted, the whole part
    int minutes = 0;  // the average time per attempted item
    int seconds = 0;
    std::string mode;  // "Test" or "Tutor"
};

struct SectionResult {
    int number = 0;
    std::string name;   // from the installation parameters
    std::string title;  // from the section index; the name when unreadable
    int items = 0;
    SectionStatus status = SectionStatus::NotTaken;
    std::optional<SectionFigures> figures;  // none when not taken or unreadable
    std::vector<TopicResult> topics;        // the categories with items, in order
    std::vector<MissedItem> missed;         // in the order the results file lists them
};

// One file that could not be read, or read as nonsense.
struct Problem {
    int section = 0;      // 0: the student as a whole
    std::string message;  // names the file and what is wrong with it
};

struct StudentResults {
    std::string name;
    std::string directory;
    std::string packageTitle;
    std::vector<SectionResult> sections;
    std::vector<TopicResult> topics;  // pooled over the readable sections, category order
    std::vector<Problem> problems;
};

struct ClassResults {
    std::vector<StudentResults> students;
    // Pooled over every student, weakest first; equal ones in category order.
    std::vector<TopicResult> topics;
    bool hasProblems() const;
};

// The class-wide topics of `students`, named as the first student that has
// each category names it.
std::vector<TopicResult> classTopics(const std::vector<StudentResults>& students);

// "4:07"; for the figures' average time.
std::string averageTime(const SectionFigures& figures);

}  // namespace results
