// SPDX-License-Identifier: MIT
#pragma once
// One end-to-end scenario: a folder with content files, a key script and
// what must hold afterwards, run through the real programs in the
// headless console.
//
// Folder layout:
//   keys       the key script
//   expect     what to run and what must hold (below)
//   data/      content files copied into the work directory (optional)
//   expected/  files the run must leave, compared byte for byte
//
// The work directory is made from the sample (when asked), then data/,
// then the removals, then the new directories.
//
// expect, one statement a line ("#" outside quotes starts a comment):
//   sample                  start from the sample test's files
//   run PROGRAM             the program to start (required)
//   without PROGRAM         run from a copy of the programs that lacks it
//   env NAME=VALUE          {work} in VALUE is the work directory
//   mkdir DIR               an empty directory in the work directory
//   remove NAME             a file of the sample or data/ taken away first
//   status N                the exit status of the run
//   programs A B C          the programs that ran, in order
//   file NAME               work/NAME equals expected/NAME
//   unchanged NAME          work/NAME is as data/ (or else the sample) gave it
//   absent NAME             work/NAME does not exist
//   created [NAME...]       exactly these paths are new after the run
//   stderr "..."            the standard error holds the text
//   frame N|last|-K         select a frame (-1 is the one before last)
//   program NAME            the selected frame's program
//   event TEXT              its event: key=<Enter>, end, out-of-keys
//   text ROW COLUMN "..."   its characters from ROW, COLUMN
//   colours ROW COLUMN "..."  its colour codes from ROW, COLUMN
//   sound "..."             its sound line
//   cursor ROW,COLUMN,on|off  its cursor

#include <string>
#include <vector>

namespace scenarios {

struct Result {
    bool passed = true;
    std::vector<std::string> messages;  // one per failed check, with the frame shown
};

// `binDir`: the programs; `sampleDir`: the built sample test's files.
Result runScenario(const std::string& folder, const std::string& binDir,
                   const std::string& sampleDir);

}  // namespace scenarios
