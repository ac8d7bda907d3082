// SPDX-License-Identifier: MIT
#include "engine/save_results.h"

#include <algorithm>

#include "common/answer_history.h"
#include "common/section_format.h"
#include "console/change_set.h"
#include "console/files.h"
#include "console/keys.h"
#include "console/screen.h"
#include "engine/locations.h"

namespace examrun {

namespace {

constexpr const char* kSaving = "Now saving data from: SECTION #";
constexpr const char* kSeparator = "$";
// Twenty attempts of 45 items take some 30 KB; a file past this bound is
// not a history.
constexpr size_t kHistoryBytes = 1 << 20;

void saveSectionIndex(RunState& state, proctor::ChangeSet& change) {
    // This attempt becomes the previous results that the next summary of
    // the section shows; the average is stored in its number form.
    proctor::SectionIndex index = state.bank.index;
    index.previousAttempted = state.tallies.attempted;
    index.previousCorrect = state.tallies.correctFirstTry;
    index.previousPercent = state.summary.percent;
    index.previousMinutes = proctor::numberForm(state.summary.averageMinutes);
    index.previousSeconds = proctor::numberForm(state.summary.averageSeconds);
    index.previousMode = modeName(state.mode);
    proctor::TextWriter writer(state.parms.sectionFile("SECTIDX.", state.sectionNumber));
    proctor::writeSectionIndex(writer, index);
    change.add(writer);
}

void saveResultsFile(RunState& state, proctor::ChangeSet& change) {
    const int categoryCount = state.parms.categoryCount;
    const int itemCount = state.bank.index.itemCount;
    if (categoryCount < 0 ||
        categoryCount >= static_cast<int>(state.tallies.categoryAvailable.size()) ||
        itemCount < 0 || itemCount >= static_cast<int>(state.tallies.missed.size()))
        throw proctor::Failure(proctor::err::kSubscript);
    proctor::TextWriter writer(state.parms.sectionFile("SECTRES.", state.sectionNumber));
    for (int c = 1; c <= categoryCount; ++c) {
        const int correct =
            std::max(0, state.tallies.categoryAvailable[c] - state.tallies.categoryMissed[c]);
        writer.writeRecord(proctor::numberForm(correct) + "," +
                           proctor::numberForm(state.tallies.categoryAvailable[c]));
    }
    writer.writeRecord(kSeparator);
    for (int i = 1; i <= itemCount; ++i) {
        if (state.tallies.missed[i]) writer.writeNumberRecord(i);
    }
    change.add(writer);
}

// The history so far; a damaged one is started afresh, its bytes kept
// beside it (ANSLOST.) in the same change and the restart recorded in the
// new history, which is how the loss is reported. A missing one is new.
proctor::AnswerHistory readAnswerHistory(RunState& state, proctor::ChangeSet& change) {
    const std::string name = state.parms.sectionFile("ANSWERS.", state.sectionNumber);
    std::string bytes;
    try {
        proctor::ByteReader reader(name);
        while (!reader.atEnd() && bytes.size() < kHistoryBytes)
            bytes += static_cast<char>(reader.readByte());
        reader.close();
    } catch (const proctor::Failure& failure) {
        if (failure.number() == proctor::err::kFileNotFound) return {};
        throw;
    }
    try {
        if (bytes.size() < kHistoryBytes) return proctor::parseAnswerHistoryText(bytes);
    } catch (const proctor::HistoryDamaged&) {
    }
    proctor::TextWriter kept(state.parms.sectionFile("ANSLOST.", state.sectionNumber));
    kept.writeBytes(bytes);
    change.add(kept);
    proctor::AnswerHistory fresh;
    fresh.restarted = proctor::utcTimestamp(state.console.backend().utcSeconds());
    return fresh;
}

void saveAnswerHistory(RunState& state, proctor::ChangeSet& change) {
    const int itemCount = state.bank.index.itemCount;
    if (itemCount < 0 || itemCount >= static_cast<int>(state.answers.items.size()) ||
        itemCount > static_cast<int>(state.bank.items.size()))
        throw proctor::Failure(proctor::err::kSubscript);
    proctor::Attempt attempt;
    attempt.begin = proctor::utcTimestamp(state.answers.beganAt);
    attempt.end = proctor::utcTimestamp(state.console.backend().utcSeconds());
    attempt.mode = modeName(state.mode);
    attempt.status =
        state.abandoned ? proctor::AttemptStatus::Abandoned : proctor::AttemptStatus::Completed;
    for (int i = 1; i <= itemCount; ++i) {
        proctor::ItemAnswer answer = state.answers.items[static_cast<size_t>(i)];
        answer.key = state.bank.item(i).answerKey;
        answer.right = answer.first == proctor::FirstAnswer::Chosen && answer.choice == answer.key;
        attempt.items.push_back(answer);
    }
    proctor::AnswerHistory history = readAnswerHistory(state, change);
    proctor::appendAttempt(history, std::move(attempt));
    // Read whole a moment ago, by this program: the writer need not look
    // at the old file again.
    proctor::TextWriter writer(state.parms.sectionFile("ANSWERS.", state.sectionNumber),
                               proctor::TextWriter::OldFile::kAsJustRead);
    proctor::writeAnswerHistory(writer, history);
    change.add(writer);
}

void saveSectionNumber(RunState& state, int sectionTaken, proctor::ChangeSet& change) {
    proctor::TextWriter writer(state.parms.dataFile("SECT.NUM"));
    writer.writeNumberRecord(sectionTaken + 1);
    writer.writeNumberRecord(0);
    change.add(writer);
}

}  // namespace

Leave saveSectionResults(RunState& state, proctor::Key key) {
    Console& console = state.console;
    const proctor::ErrorHandler& handler = state.errorHandler;
    console.clearScreen();
    console.setColour(7);
    console.moveCursor(12, 23);
    console.writeText(kSaving);
    console.writeNumber(state.sectionNumber);
    console.writeLine();

    // The files are one change: a kill or a failure of the disk at any
    // point leaves all of them old or all new. The answer history joins
    // last. Each is written
    // under its own error trap, in this order; a student who leaves from an
    // error box keeps what was written before it (as one change too), so
    // SECT.NUM still points at the section just taken.
    const int sectionTaken = state.sectionNumber - (state.abandoned ? 1 : 0);
    proctor::ChangeSet change;
    try {
        proctor::withRetry(handler, location::kSaveIndex, [&] { saveSectionIndex(state, change); });
        proctor::withRetry(handler, location::kSaveResults,
                           [&] { saveResultsFile(state, change); });
        // An abandoned section is offered again.
        proctor::withRetry(handler, location::kSaveSectionNumber,
                           [&] { saveSectionNumber(state, sectionTaken, change); });
        proctor::withRetry(handler, location::kSaveAnswers,
                           [&] { saveAnswerHistory(state, change); });
    } catch (...) {
        try {
            change.commit();
        } catch (const proctor::Failure&) {
            // The disk took none of it: the old files stand.
        }
        throw;
    }
    proctor::withRetry(handler, location::kSaveSectionNumber, [&] { change.commit(); });

    if (sectionTaken == state.parms.sectionCount) return Leave::TestCompleted;
    if (key == proctor::keys::kEsc) return Leave::Menu;
    return Leave::NextSection;
}

}  // namespace examrun
