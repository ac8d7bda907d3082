// SPDX-License-Identifier: MIT
#include "tools/itembank/source/folder_templates.h"

#include <algorithm>
#include <cctype>

#include "common/item_bank.h"
#include "console/cp437.h"

namespace itembank {

// Constants at namespace scope are private to their file by default; the extern declarations in
// the header are what make these visible to others.
const char* const kTargetTemplate = " 1 \n";
const char* const kFreshSectNum = " 1 \n 1 \n";  // as the erase writes it

std::string centredScreenLine(const std::string& utf8, size_t width) {
    std::string text;
    size_t shown = 0;
    // Counts characters while moving by bytes, so accented letters neither upset the centring nor
    // get cut in half.
    for (size_t i = 0; i < utf8.size() && shown < width;) {
        size_t length = 1;
        proctor::decodeUtf8One(std::string_view(utf8).substr(i), &length);
        text += utf8.substr(i, length);
        i += length;
        ++shown;
    }
    // `shown` never passes `width`, so the subtraction cannot wrap. 15 characters in 78 columns
    // get 63 / 2 = 31 spaces; an odd column is left over on the right.
    return std::string((width - shown) / 2, ' ') + text;
}

namespace {

// Works on single bytes: in the default C locale only a to z change, and the bytes of an accented
// UTF-8 letter stay as they are.
std::string upperCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

std::string titleFile(const std::string& title) {
    return title + "\n";
}

std::string logoFile(const std::string& title) {
    // Nine empty lines put the title on row 10 and the second line on row 12.
    return "\n\n\n\n\n\n\n\n\n" + centredScreenLine(upperCase(title)) + "\n\n" +
           centredScreenLine("A PRACTICE TEST") + "\n";
}

// `madeHow` goes in the middle of a sentence, so it needs no full stop of its own. Only the title
// is centred and cut to the width.
std::string copyriteFile(const std::string& title, int sections, const std::string& madeHow) {
    return "\n\n" + centredScreenLine(upperCase(title)) + "\n\n   This practice test was " +
           madeHow + ".\n   It has " + std::to_string(sections) +
           (sections == 1 ? " section" : " sections") + ", taken one after the other.\n";
}

std::string noticeFile(const std::string& title, int section, int sections,
                       const std::string& sectionTitle, size_t items) {
    // The section heading is centred and cut as one line, so a long section title loses its end,
    // not the numbers before it. Unlike the package title it keeps its small letters.
    return "\n" + centredScreenLine(upperCase(title)) + "\n" +
           centredScreenLine("SECTION " + std::to_string(section) + " OF " +
                             std::to_string(sections) + ":  " + sectionTitle) +
           "\n\n  This section has " + std::to_string(items) + (items == 1 ? " item" : " items") +
           ". Choose the one best answer to each.\n"
           "  When the top line of the screen names a Passage, Hint or "
           "Graph/Table,\n  press I to see it.\n\n"
           "  KEYS\n"
           "     Up and Down arrows ...... move the marker from choice to choice\n"
           "     A B C D E  (or 1-5) ..... mark that choice at once\n"
           "     Enter ................... answer with the marked choice\n"
           "     I ....................... show the item's passage, hint or table\n"
           "     O ....................... omit the item (it is scored as missed)\n"
           "     S ....................... turn the sound off or on\n"
           "     Esc ..................... leave the section\n"
           "     N ....................... (Tutor mode) go on to the next item\n";
}

std::string freshResultsFile(int categories) {
    std::string results;
    for (int c = 0; c < categories; ++c) results += "0 , 0\n";
    results += "$\n";
    for (int k = 0; k < proctor::limits::kItems; ++k) results += "0\n";
    return results;
}

}  // namespace itembank
