// SPDX-License-Identifier: MIT
#pragma once
// The figures of a classical item analysis: per section the score
// distribution and its reliability, per item how hard it was, how well it
// told the stronger students from the weaker, which choices they took, and
// the flags a teacher acts on.

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace results {

// Which of a student's completed attempts at a section is analysed.
enum class AttemptChoice { First, Latest, Best };

struct ChoiceFigures {
    int count = 0;
    double percent = 0;  // of the students analysed
    bool key = false;
    std::optional<double> meanScore;  // the section score of those who chose it
    int upperCount = 0;               // in the upper 27 %
};

enum class ItemFlag {
    Hard,               // facility under 20 %
    Easy,               // over 95 %
    LowDiscrimination,  // corrected point-biserial under 0.1
    CheckTheKey,        // ... and negative
    PossibleMisKey,     // a distractor beats the key in the upper group
    DeadDistractor,     // a distractor nobody chose
};

struct ItemFigures {
    int number = 0;
    int key = 0;  // 1-5
    // The letters A.. the item offers: as the engine saw them, else as far
    // as the key and the class's answers show.
    int choices = 0;
    int answering = 0;                      // students who chose a letter
    double facility = 0;                    // % right of the students analysed
    std::optional<double> pointBiserial;    // item against the rest of the section
    std::optional<double> upperLower;       // p(upper 27 %) - p(lower 27 %)
    std::optional<double> medianSeconds;    // of the first answers given
    std::array<ChoiceFigures, 6> choice{};  // 1-5
    std::vector<ItemFlag> flags;
    std::vector<int> deadDistractors;  // letters 1-5
    std::vector<int> misKeyDistractors;
};

struct SectionAnalysis {
    int section = 0;
    std::string name;
    int students = 0;  // N: the attempts the figures rest on
    int items = 0;
    double mean = 0;
    double sd = 0;  // with N - 1
    std::optional<double> kr20;
    std::optional<double> sem;
    std::vector<int> histogram;  // students per score 0..items
    std::vector<ItemFigures> itemFigures;
};

// Fewer students than this and the figures are unstable.
inline constexpr int kStableStudents = 20;

}  // namespace results
