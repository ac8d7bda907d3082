// SPDX-License-Identifier: MIT
#include "engine/info_window.h"

#include <string>
#include <vector>

#include "common/info_code.h"
#include "common/item_screen.h"
#include "console/failure.h"
#include "console/files.h"
#include "console/keys.h"
#include "console/screen.h"
#include "engine/clock.h"
#include "engine/locations.h"
#include "engine/message_windows.h"

namespace examrun {

namespace item_screen = proctor::item_screen;

namespace {

namespace info_code = proctor::info_code;

// Each label fills the 13 cells of its header place, except Graph/Table,
// which leaves the two cells after it as the previous label left them.
constexpr size_t kLabelCells = 13;
constexpr const char* kLabelNone = "None         ";

constexpr const char* kNone = "None";
// Long enough to see the word blink.
constexpr long kNoneBlinkCount = 15000;

constexpr const char* kWindowTitle = "Info Window - Question #";
constexpr const char* kWindowPrompt = "Press any key to see question ...";
constexpr int kFirstMaterialRow = item_screen::kMaterialTop;
constexpr int kMaterialColumn = item_screen::kMaterialColumn;
// A window's worth of lines; a longer file is shown a page at a time.
constexpr size_t kPageLines = item_screen::kMaterialRows;
// The most a paged file holds; a longer file is a table overrun.
constexpr size_t kMaxMaterialLines = item_screen::kMostMaterialLines;
constexpr int kPromptColumn = 3;

std::string infoLabel(int code) {
    if (code == 0) return kLabelNone;
    const info_code::Kind kind = info_code::kindOf(code);
    std::string label = info_code::kindName(kind);
    if (kind != info_code::Kind::Table) label.resize(kLabelCells, ' ');
    return label;
}

size_t pageCount(size_t lines) {
    return (lines + kPageLines - 1) / kPageLines;
}

// One page of a long file, and on row 24 how to turn the pages.
void showPage(Console& console, const std::vector<std::string>& lines, size_t page) {
    console.setColour(15);
    for (size_t k = 0; k < kPageLines; ++k) {
        const int row = kFirstMaterialRow + static_cast<int>(k);
        console.writeAt(row, kMaterialColumn, std::string(item_screen::kMaterialColumns, ' '));
        const size_t at = page * kPageLines + k;
        if (at < lines.size()) {
            console.moveCursor(row, kMaterialColumn);
            console.writeLine(lines[at]);
        }
    }
    const std::string pages = std::to_string(pageCount(lines.size()));
    std::string number = std::to_string(page + 1);
    number.insert(0, pages.size() - number.size(), ' ');
    console.setColour(4);
    console.writeAt(24, kPromptColumn,
                    "Page " + number + " of " + pages +
                        ": PgDn or Space for more, PgUp back, any other key: question");
    console.setColour(15);
}

}  // namespace

void showInfoLabel(RunState& state) {
    const int code = state.bank.item(state.item.number).infoCode;
    // A negative code is no valid material number: the label keeps what it showed.
    if (code < 0) return;
    Console& console = state.console;
    console.setColour(4);
    item_screen::writeAt(console, item_screen::kInfoKind, infoLabel(code));
    console.setColour(7);
}

void showInfoWindow(RunState& state) {
    Console& console = state.console;
    state.errorTonePending = true;
    const int code = state.bank.item(state.item.number).infoCode;
    if (code == 0) {
        console.setColour(31);
        item_screen::writeAt(console, item_screen::kInfoKind, kNone);
        console.pause(kNoneBlinkCount);
        console.setColour(7);
        item_screen::writeAt(console, item_screen::kInfoKind, kNone);
        return;
    }

    // The clock stops with the window and stays stopped after it (callers
    // count on that); the key loop starts it again at its next wait. Not a
    // ClockPause: that would set it running again after the window.
    stopClock(state);
    const Window window = openInfoWindow(state);

    std::vector<std::string> lines;
    const std::string fileName = state.parms.dataFile(info_code::fileName(code));
    proctor::withRetry(state.errorHandler, location::kInfoFileRead, [&] {
        lines.clear();
        proctor::TextReader reader(fileName);
        int row = kFirstMaterialRow;
        while (!reader.atEnd()) {
            console.setColour(15);
            std::string line = reader.readLine();
            if (lines.size() >= kMaxMaterialLines) throw proctor::Failure(proctor::err::kSubscript);
            lines.push_back(std::move(line));
            // Past the window's rows the file is paged, drawn once it is read.
            if (lines.size() > kPageLines) continue;
            console.moveCursor(row, kMaterialColumn);
            console.writeLine(lines.back());
            ++row;
        }
        reader.close();
    });

    console.setColour(4);
    console.writeAt(2, 3, kWindowTitle);
    console.writeNumber(state.item.number);
    console.writeAt(24, kPromptColumn, kWindowPrompt);
    console.setColour(15);
    const bool paged = lines.size() > kPageLines;
    size_t page = 0;
    if (paged) showPage(console, lines, page);

    // No error tone follows while the window waits.
    for (;;) {
        state.errorTonePending = false;
        const proctor::Key key = console.pollKey();
        if (key.empty()) {
            console.idle();
            continue;
        }
        if (!paged) break;
        const bool forward = key == proctor::keys::kPageDown || key == proctor::keys::kSpace;
        if (forward && page + 1 < pageCount(lines.size())) {
            showPage(console, lines, ++page);
        } else if (key == proctor::keys::kPageUp && page > 0) {
            showPage(console, lines, --page);
        } else if (!forward && key != proctor::keys::kPageUp) {
            break;
        }
    }
}

}  // namespace examrun
