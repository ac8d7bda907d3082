// SPDX-License-Identifier: MIT
#include "bankrset/bankrset.h"

#include <array>
#include <cmath>
#include <string>

#include "bankrset/single_form.h"
#include "console/change_set.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/session_lock.h"

namespace bankrset {

namespace {

constexpr const char* kPrompt =
    "INIT drill IDX FILES: INSERT ZOR DISK INTO DRIVE 1. PRESS ANY KEY...";
constexpr const char* kNowInitializing = "Now initializing ";
constexpr const char* kTitleLead = " - ";
constexpr const char* kDone = "No more IDX files. Initialization complete. Have a nice day.";
constexpr const char* kErrorLead = "ERROR #";
constexpr const char* kErrorAt = " AT LINE # ";
constexpr const char* kErrorTail = "!!";
constexpr const char* kFileStem = "A:BANKIDX.";
constexpr const char* kFreshMode = "New";
constexpr int kFiles = 9;
constexpr int kZeroLines = 5;
constexpr int kErrorToneHz = 145;
constexpr int kErrorToneTicks = 5;

// The numbers shown after " AT LINE # ": which step failed.
namespace step {
constexpr int kPrompt = 10;
constexpr int kRead = 20;
constexpr int kShow = 30;
constexpr int kRewrite = 40;
constexpr int kFinish = 50;
}  // namespace step

struct BankrsetState {
    std::array<std::string, kFiles + 1> titles;  // 1..9
    std::array<float, kFiles + 1> values{};
    int step = 0;
};

std::string fileName(int n) {
    return kFileStem + std::to_string(n);
}

void ReadIndexFile(BankrsetState& state, int n) {
    proctor::TextReader reader(fileName(n));
    state.titles[n] = reader.readLine();
    const double value = reader.readNumber();
    if (!std::isfinite(static_cast<float>(value))) throw proctor::Failure(proctor::err::kOverflow);
    state.values[n] = static_cast<float>(value);
    reader.close();
}

void ShowInitializing(proctor::Console& console, const BankrsetState& state, int n) {
    console.setColour(7);
    console.writeText(kNowInitializing);
    console.setColour(15);
    console.writeText(fileName(n));
    console.setColour(7);
    console.beep();
    console.writeText(kTitleLead);
    console.writeText(state.titles[n]);
    console.writeText(std::string(10, ' '));
    console.writeLine();
}

// Written into the change that replaces the index files together.
void RewriteIndexFile(const BankrsetState& state, int n, proctor::ChangeSet& change) {
    proctor::TextWriter writer(fileName(n));
    writer.writeRecord(state.titles[n]);
    writer.writeBytes(singleNumberForm(state.values[n]) + "\r\n");
    for (int i = 0; i < kZeroLines; ++i) writer.writeNumberRecord(0);
    writer.writeRecord(kFreshMode);
    change.add(writer);
}

void Finish(proctor::Console& console) {
    console.beep();
    console.beep();
    console.writeLine();
    console.writeLine(kDone);
}

void ReportFailure(proctor::Console& console, const BankrsetState& state,
                   const proctor::Failure& failure) {
    console.playTone(kErrorToneHz, kErrorToneTicks);
    console.setColour(7);
    console.writeText(kErrorLead);
    console.writeNumber(failure.number());
    console.writeText(kErrorAt);
    console.writeNumber(state.step);
    console.writeLine(kErrorTail);
}

// The session of the drive's directory: BANKRSET does not rewrite the
// files of a test that is being taken. A drive without a directory is
// reported where its first file is read.
void JoinDriveSession() {
    std::string directory;
    try {
        const std::string first = proctor::hostPath(fileName(1));
        const size_t slash = first.rfind('/');
        directory = slash == std::string::npos ? "." : first.substr(0, slash + 1);
    } catch (const proctor::Failure&) {
        return;
    }
    proctor::joinSession(directory);
}

}  // namespace

void run(proctor::Console& console) {
    BankrsetState state;
    JoinDriveSession();
    // The index files are one change: a kill or a failing disk leaves them
    // all as they were, or all reset.
    proctor::ChangeSet change;
    try {
        state.step = step::kPrompt;
        console.clearScreen();
        console.setColour(7);
        console.writeLine(kPrompt);
        console.waitKey();
        console.writeLine();
        console.writeLine();
        for (int n = 1; n <= kFiles; ++n) {
            state.step = step::kRead;
            ReadIndexFile(state, n);
            state.step = step::kShow;
            ShowInitializing(console, state, n);
            state.step = step::kRewrite;
            RewriteIndexFile(state, n, change);
        }
        state.step = step::kFinish;
        change.commit();
        Finish(console);
    } catch (const proctor::Failure& failure) {
        // Every file is closed by now. A file that cannot be read is where
        // the disk's files end: those before it are reset (a missing one
        // ends the run as a normal end).
        if (state.step == step::kRead) {
            try {
                change.commit();
            } catch (const proctor::Failure& commitFailure) {
                state.step = step::kFinish;
                ReportFailure(console, state, commitFailure);
                console.endProgram(1, commitFailure.what());
            }
        }
        if (state.step == step::kRead && failure.number() == proctor::err::kFileNotFound) {
            Finish(console);
            return;
        }
        ReportFailure(console, state, failure);
        // The screen has the number; the detail (which file, which drive
        // setting) is for whoever runs the tool.
        console.endProgram(1, failure.what());
    }
}

}  // namespace bankrset
