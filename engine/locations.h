// SPDX-License-Identifier: MIT
#pragma once
// Location numbers of the engine's steps that can fail, shown in the
// unanticipated-error report. Fixed: a support person finds the step from
// the number, so a number is never reused or renumbered. A step that
// cannot fail (writes at fixed places of the screen) has none: 210, 230,
// 250, 290, 310 and 320 named such steps once and stay unused.

namespace examrun::location {

// Start-up
constexpr int kReadTargetTest = 110;
constexpr int kReadSectionNumber = 120;
constexpr int kModePrompt = 130;
constexpr int kModePromptEscape = 135;
constexpr int kAllSectionsTaken = 140;
constexpr int kShowNotice = 150;
constexpr int kLoadSectionIndex = 160;
constexpr int kLoadSectionData = 170;
constexpr int kNoticePrompt = 180;
constexpr int kNoticeEscape = 185;
constexpr int kDrawTestShell = 190;
constexpr int kRightPanel = 200;
// Items and keys
constexpr int kPresentItem = 220;
constexpr int kDrawMarker = 240;
constexpr int kKeyLoop = 260;
constexpr int kAnswerCheck = 270;
constexpr int kExplanation = 280;
// Info window, quit dialog
constexpr int kInfoFileRead = 330;
constexpr int kQuitDialog = 340;
// Summary and saving
constexpr int kSummaryScreen = 410;
constexpr int kSummaryPercent = 420;
constexpr int kSummaryAverage = 430;
constexpr int kSaveIndex = 440;
constexpr int kSaveResults = 450;
constexpr int kSaveSectionNumber = 460;
constexpr int kSaveAnswers = 465;
constexpr int kCompletion = 470;
constexpr int kHandOff = 480;

}  // namespace examrun::location
