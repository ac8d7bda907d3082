#pragma once
// Where the engine draws an item, its explanations and its material: what
// `check` measures sources against and what `import` wraps them to.

namespace itembank::geometry {

constexpr int kAreaTop = 4;
constexpr int kAreaBottom = 20;
constexpr int kAreaRows = kAreaBottom - kAreaTop + 1;
constexpr int kStemColumn = 3;
constexpr int kChoiceColumn = 6;
constexpr int kAreaWidth = 65;                                            // columns 3-67
constexpr int kChoiceWidth = kAreaWidth - (kChoiceColumn - kStemColumn);  // 62
constexpr int kExplanationWidth = 66;                                     // window columns 3-68
constexpr int kExplanationRows = 7;                                       // window rows 15-21
constexpr int kMaterialRows = 20;     // info window rows 4-23
// A longer file is shown a page of kMaterialRows at a time, up to this.
constexpr int kMostMaterialLines = 200;
constexpr int kMaterialColumns = 76;  // inside the window's frame, columns 3-78
// Row 2 of the item screen: "N/M - title" from column 25, the info label
// at column 55.
constexpr int kSectionTitleColumn = 25;
constexpr int kInfoLabelColumn = 55;
// A topic's name in the reports' lists: from column 1 or 45, its
// percentage 29 columns on.
constexpr int kTopicNameRoom = 28;
constexpr int kTopicRightColumn = 45;
constexpr int kScreenColumns = 80;

}  // namespace itembank::geometry
