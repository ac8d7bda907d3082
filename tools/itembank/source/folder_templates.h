// SPDX-License-Identifier: MIT
#pragma once
// The text files every test needs, made for a test's own title and
// sections (UTF-8, LF line ends): what import writes into a source folder
// and what `proctor new` adds to one that lacks them.

#include <string>

namespace itembank {

// The sample's own, embedded when itembank is built.
extern const char* const kShellTemplate;   // TSTSHLL.1: the item screen's frame
extern const char* const kMenuTemplate;    // MENUDAT
extern const char* const kTargetTemplate;  // TARGET.TST: test number 1
extern const char* const kFreshSectNum;    // SECT.NUM: section 1 next

// A line of a screen file, centred in `width` columns and cut to fit: a
// line of 80 characters or more would run on into the next row.
std::string centredScreenLine(const std::string& utf8, size_t width = 78);

std::string titleFile(const std::string& title);  // TITLE
std::string logoFile(const std::string& title);   // LOGO
// COPYRITE; `madeHow` ends "This practice test was ...".
std::string copyriteFile(const std::string& title, int sections, const std::string& madeHow);
// NOTICE.d of section `section` of `sections`, which holds `items` items.
std::string noticeFile(const std::string& title, int section, int sections,
                       const std::string& sectionTitle, size_t items);
// SECTRES.d as the erase leaves it: a "0 , 0" line for each category, "$"
// and 45 empty places.
std::string freshResultsFile(int categories);

}  // namespace itembank
