// SPDX-License-Identifier: MIT
#include "tests/support/vterm_screen.h"

#include <vterm.h>

#include "console/cp437.h"

namespace proctor::testing {

namespace {

// Feeds the renderer's bytes to libvterm and compares the cells it ends up with to a Screen. write
// changes the emulator's state, the At methods read it back one cell at a time, and differences
// walks the whole screen with them. Terminal colours number red 1 and blue 4 where the PC has them
// the other way round, so this table translates the low three bits.
constexpr int kPcOfSgr[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int settermprop(VTermProp prop, VTermValue* value, void* user) {
    // user is the address of the view's cursorVisible_, handed over in the constructor.
    if (prop == VTERM_PROP_CURSORVISIBLE) *static_cast<bool*>(user) = value->boolean;
    return 1;
}

const VTermScreenCallbacks kCallbacks = [] {
    VTermScreenCallbacks c{};
    c.settermprop = settermprop;
    return c;
}();

std::string utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes reach up to U+FFFF: U+2588 becomes E2 96 88.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

char32_t glyphOf(uint8_t code) {
    return decodeUtf8One(cp437ToUtf8(code));
}

bool blankGlyph(char32_t c) {
    // A cell that nothing was written to holds 0, which looks the same as a space.
    return c == 0 || c == U' ';
}

}  // namespace

VTermView::VTermView(int rows, int columns) {
    vt_ = vterm_new(rows, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // The callbacks go in before the reset, so that the cursor state it reports reaches
    // cursorVisible_. libvterm keeps that member's address, so the view must stay where it is.
    vterm_screen_set_callbacks(screen_, &kCallbacks, &cursorVisible_);
    vterm_screen_reset(screen_, 1);
}

VTermView::~VTermView() {
    // This frees the screen too, which belongs to the terminal.
    vterm_free(vt_);
}

void VTermView::write(std::string_view bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    vterm_screen_flush_damage(screen_);
}

void VTermView::resize(int rows, int columns) {
    vterm_set_size(vt_, rows, columns);
}

static VTermScreenCell cellOf(VTermScreen* screen, int row, int column) {
    VTermScreenCell cell{};
    // libvterm counts rows and columns from 0, the view from 1.
    vterm_screen_get_cell(screen, VTermPos{row - 1, column - 1}, &cell);
    return cell;
}

char32_t VTermView::charAt(int row, int column) const {
    return cellOf(screen_, row, column).chars[0];
}

int VTermView::colourAt(int row, int column) const {
    const VTermScreenCell cell = cellOf(screen_, row, column);
    if (!VTERM_COLOR_IS_INDEXED(&cell.fg) || cell.fg.indexed.idx > 15) return -1;
    const int idx = cell.fg.indexed.idx;
    // Bit 8 is brightness and means the same in both numberings. Index 9, bright red, gives 8 + 4
    // = 12, and 28 when it blinks.
    return (idx & 8) + kPcOfSgr[idx & 7] + (cell.attrs.blink ? 16 : 0);
}

bool VTermView::blackBackgroundAt(int row, int column) const {
    const VTermScreenCell cell = cellOf(screen_, row, column);
    // The background must be palette entry 0 itself; a black given as RGB does not count.
    return VTERM_COLOR_IS_INDEXED(&cell.bg) && cell.bg.indexed.idx == 0;
}

int VTermView::cursorRow() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.row + 1;
}

int VTermView::cursorColumn() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos.col + 1;
}

std::string VTermView::rowText(int row) const {
    std::string out;
    for (int column = 1; column <= Screen::kColumns; ++column) {
        const char32_t c = charAt(row, column);
        out += utf8(c ? c : U' ');
    }
    return out;
}

std::string VTermView::differences(const Screen& screen, int maxReported) const {
    std::string out;
    int reported = 0;
    auto report = [&](const std::string& text) {
        // Counting goes on past the limit so that the rest can be summed up: 10 differences with a
        // limit of 8 give 8 lines and "... 2 more".
        if (reported++ < maxReported) out += text + "\n";
    };
    for (int row = 1; row <= Screen::kRows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            const Cell& want = screen.cell(row, column);
            const char32_t wantGlyph = glyphOf(want.ch);
            const char32_t got = charAt(row, column);
            const std::string where = std::to_string(row) + "," + std::to_string(column) + ": ";
            // A wanted blank accepts either kind of blank, and its colour is not compared because
            // no foreground shows there.
            if (blankGlyph(wantGlyph) ? !blankGlyph(got) : got != wantGlyph) {
                report(where + "shows U+" + std::to_string(got) + ", want code " +
                       std::to_string(want.ch));
            } else if (!blankGlyph(wantGlyph) && colourAt(row, column) != want.colour) {
                report(where + "colour " + std::to_string(colourAt(row, column)) + ", want " +
                       std::to_string(want.colour));
            }
            // This is checked apart from the glyph and colour, so one cell can give two reports.
            if (!blackBackgroundAt(row, column)) report(where + "background not black");
        }
    }
    if (screen.cursorVisible() != cursorVisible_) report("cursor visibility differs");
    // The position of a hidden cursor cannot be seen, so it is compared only when the Screen shows
    // one.
    if (screen.cursorVisible() &&
        (cursorRow() != screen.cursorRow() || cursorColumn() != screen.cursorColumn()))
        report("cursor at " + std::to_string(cursorRow()) + "," + std::to_string(cursorColumn()) +
               ", want " + std::to_string(screen.cursorRow()) + "," +
               std::to_string(screen.cursorColumn()));
    if (reported > maxReported) out += "... " + std::to_string(reported - maxReported) + " more\n";
    return out;
}

}  // namespace proctor::testing
