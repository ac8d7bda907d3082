// SPDX-License-Identifier: MIT
#pragma once
// A class's results as the teacher's export sees them: per student, per
// section its figures, topics and missed items, and what could not be read.
// Every text here is UTF-8 (the data files' code page 437 converted).

#include <optional>
#include <string>
#include <vector>

#include "common/answer_history.h"
#include "tools/results/item_figures.h"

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
    int students = 0;        // the class's topics: how many students' sections it pools
};

struct MissedItem {
    int number = 0;
    // The question's own sentence (the stem's last question, else its first
    // line that is not a reference to material), cut to a line; empty when
    // the section data cannot be read.
    std::string stem;
};

// What the engine stored in the section index when the section was saved.
struct SectionFigures {
    int attempted = 0;
    int correct = 0;  // at the first try
    int percent = 0;  // of attempted, the whole part (the summary's "% correct of attempted")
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
    // The score a teacher reads first: correct first answers over every
    // item of the section, rounded as the topic report rounds its section
    // percentage. Set for complete and incomplete sections.
    std::optional<int> score;
    int correct = 0;                        // of `items`, at the first try
    std::optional<SectionFigures> figures;  // none when not taken or unreadable
    // The categories with items, in order; only for a complete section
    // (an incomplete one counts the items never shown as missed).
    std::vector<TopicResult> topics;
    std::vector<MissedItem> missed;  // in the order the results file lists them
};

// One file that could not be read, or read as nonsense.
struct Problem {
    int section = 0;      // 0: the student as a whole
    std::string message;  // names the file and what is wrong with it
};

// A section's attempt history as ANSWERS. holds it.
struct SectionHistory {
    int section = 0;
    std::string file;  // the file's name, for the notes that name it
    proctor::AnswerHistory history;
};

struct StudentResults {
    std::string name;
    std::string directory;
    std::string packageTitle;
    // What makes two students' tests one test: the title and the section
    // data files.
    std::string testIdentity;
    std::vector<SectionResult> sections;
    std::vector<TopicResult> topics;  // pooled over the complete sections, category order
    std::vector<Problem> problems;
    // The sections with an attempt history, in section order.
    std::vector<SectionHistory> histories;
};

struct ClassResults {
    std::string title;  // the test's package title
    std::string date;   // the day the report was made, YYYY-MM-DD
    std::vector<StudentResults> students;
    // Pooled over every student's complete sections, weakest first; equal
    // ones in category order.
    std::vector<TopicResult> topics;
    // Per section, over the students' attempt histories; empty when none
    // has one.
    std::vector<SectionAnalysis> itemAnalysis;
    std::string itemAnalysisBasis = "latest";  // the attempt it reads: first, latest, best
    bool hasProblems() const;
};

// The class-wide topics of `students`, named as the first student that has
// each category names it.
std::vector<TopicResult> classTopics(const std::vector<StudentResults>& students);

// "4:07"; for the figures' average time.
std::string averageTime(const SectionFigures& figures);

// The average time in seconds.
int averageSeconds(const SectionFigures& figures);

// A section's score of the class: the mean and the median (rounded half
// up) of the students that have one, and how many they are.
struct SectionSummary {
    int students = 0;
    int mean = 0;
    int median = 0;
};
SectionSummary summarise(const ClassResults& results, int section);

// The question's own sentence from a stem's lines (UTF-8, markers gone):
// its last sentence asking a question, else its first line that is not a
// reference to material ("Passage 2", "Refer to the table."), cut to
// `width` characters.
std::string questionSentence(const std::vector<std::string>& stemLines, size_t width = 76);

}  // namespace results
