// SPDX-License-Identifier: MIT
#include "chooser/erase_dialog.h"

#include <filesystem>

#include "chooser/locations.h"
#include "common/answer_history.h"
#include "console/change_set.h"
#include "console/files.h"

namespace chooser {

namespace {

constexpr std::string_view kQuestion = "Erase test results? Press";
constexpr std::string_view kYesKey = " (Y) ";
constexpr std::string_view kToConfirm = "to confirm...";
constexpr std::string_view kSection = "Section";
constexpr std::string_view kBeingErased = "being erased.";
constexpr std::string_view kErased = "Test erased. Returning to menu...";

constexpr std::string_view kEmptyCategory = "0 , 0";
constexpr std::string_view kSeparator = "$";
// The missed-item list has a place for each of a section's 45 items; 0
// marks a place without an item.
constexpr int kMissedListPlaces = 45;
constexpr std::string_view kEmptyPlace = "0";

constexpr long kErasedPause = 3000;

void writeErasedResults(const ChooserState& state, int section, proctor::ChangeSet& change) {
    proctor::TextWriter writer(state.parms.sectionFile("SECTRES.", section));
    for (int category = 1; category <= state.parms.categoryCount; ++category) {
        writer.writeRecord(kEmptyCategory);
    }
    writer.writeRecord(kSeparator);
    for (int place = 1; place <= kMissedListPlaces; ++place) writer.writeRecord(kEmptyPlace);
    change.add(writer);
}

// The attempt history is the student's results too: an erase leaves it
// empty. A section that has none gets none.
void emptyAnswerHistory(const ChooserState& state, int section, proctor::ChangeSet& change) {
    const std::string name = state.parms.sectionFile("ANSWERS.", section);
    if (!std::filesystem::exists(proctor::hostPath(name))) return;
    proctor::TextWriter writer(name);
    proctor::writeAnswerHistory(writer, proctor::AnswerHistory{});
    change.add(writer);
}

void resetNextSection(const ChooserState& state, proctor::ChangeSet& change) {
    proctor::TextWriter writer(state.parms.dataFile("SECT.NUM"));
    writer.writeNumberRecord(1);
    writer.writeNumberRecord(1);
    change.add(writer);
}

}  // namespace

void eraseResults(ChooserState& state) {
    Console& c = state.console;
    c.clearScreen();
    // Every results file and SECT.NUM are one change: a kill, a failure
    // of the disk or a student who leaves from an error box leaves the test
    // wholly as it was, and only a finished erase shows.
    proctor::ChangeSet change;
    for (int section = 1; section <= state.parms.sectionCount; ++section) {
        // Each section's line overwrites the last.
        c.moveCursor(12, 28);
        c.beep();
        c.writeText(kSection);
        c.setColour(15);
        c.writeNumber(section);
        c.setColour(7);
        c.writeText(kBeingErased);
        withRetry(state.onError, location::kEraseSection,
                  [&] { writeErasedResults(state, section, change); });
        withRetry(state.onError, location::kEraseSection,
                  [&] { emptyAnswerHistory(state, section, change); });
    }
    withRetry(state.onError, location::kResetNextSection, [&] { resetNextSection(state, change); });
    withRetry(state.onError, location::kResetNextSection, [&] { change.commit(); });
}

void runEraseDialog(ChooserState& state) {
    Console& c = state.console;
    c.clearScreen();
    c.playTone(145, 5);
    c.moveCursor(12, 18);
    c.setColour(7);
    c.writeText(kQuestion);
    c.setColour(15);
    c.writeText(kYesKey);
    c.setColour(7);
    c.writeText(kToConfirm);

    const proctor::Key key = c.waitKey();
    if (key != 'y' && key != 'Y') c.restartProgram();

    eraseResults(state);
    c.beep();
    c.clearScreen();
    c.moveCursor(12, 25);
    c.writeLine(kErased);
    c.pause(kErasedPause);
    c.restartProgram();
}

}  // namespace chooser
