// SPDX-License-Identifier: MIT
#include "splash/text_screen.h"

#include "console/files.h"

namespace splash {

// Loads a text file into a fixed table and prints the table. The count is tested before each read,
// which bounds the index, and printing stops at that count, so older lines beyond it stay unseen.
void readTextTable(std::string_view dosName, TextTable& table) {
    proctor::TextReader reader(dosName);
    table.count = 0;
    while (table.count < TextTable::kMaxLines && !reader.atEnd()) {
        table.lines[table.count++] = reader.readLine();
    }
    reader.close();
}

void showTextTable(proctor::Console& console, const TextTable& table) {
    console.setColour(15);
    for (int i = 0; i < table.count; ++i) console.writeLine(table.lines[i]);
    console.setColour(7);
}

}  // namespace splash
