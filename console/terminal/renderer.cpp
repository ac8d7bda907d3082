// SPDX-License-Identifier: MIT
// Screen to terminal bytes: a diff of cells, or a clear and repaint when
// that is shorter.
#include "console/terminal/renderer.h"

#include <algorithm>

#include "console/cp437.h"

namespace proctor {

namespace {

// The PC numbers its colours blue-green-red, SGR red-green-blue.
constexpr int kSgrOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool blank(uint8_t ch) {
    return ch == ' ' || ch == 0;
}

// On a black background every blank looks the same, whatever its colour.
bool looksSame(const Cell& a, const Cell& b) {
    return (blank(a.ch) && blank(b.ch)) || a == b;
}

int index(int row, int column) {
    return (row - 1) * Screen::kColumns + (column - 1);
}

int fgCode(int colour) {
    return (colour & 8 ? 90 : 30) + kSgrOfPc[colour & 7];
}

std::string setColour(int from, int to) {
    if (from == to) return {};
    std::string params;
    if (from < 0) {
        params = "0;" + std::to_string(fgCode(to)) + ";40" + (to & 16 ? ";5" : "");
    } else {
        if ((from & 15) != (to & 15)) params = std::to_string(fgCode(to));
        if ((from & 16) != (to & 16))
            params += std::string(params.empty() ? "" : ";") + (to & 16 ? "5" : "25");
    }
    return "\x1b[" + params + "m";
}

}  // namespace

std::string sgrColour(int colour) {
    return std::to_string(fgCode(colour)) + (colour & 16 ? ";5" : "");
}

std::string Renderer::noticeText(int rows, int columns) {
    return "Please make this terminal at least 80 x 25 (it is " + std::to_string(columns) + " x " +
           std::to_string(rows) + ").";
}

void Renderer::resize(int rows, int columns) {
    shown_.rows = rows;
    shown_.columns = columns;
    shown_.notice = false;
    invalidate();
}

bool Renderer::tooSmall() const {
    return (shown_.rows > 0 && shown_.rows < Screen::kRows) ||
           (shown_.columns > 0 && shown_.columns < Screen::kColumns);
}

void Renderer::forgetShown() {
    shown_ = Shown{};
}

void Renderer::keep(const Screen& screen) {
    if (&screen != &screen_) screen_ = screen;  // a repaint renders screen_ itself
}

void Renderer::setShown(const Shown& shown, const Screen& onTerminal) {
    shown_ = shown;
    screen_ = onTerminal;
}

void Renderer::invalidate() {
    shown_.known = false;
    shown_.row = shown_.column = 0;
    shown_.colour = -1;
}

namespace {

std::string csi(int n, char final) {
    return "\x1b[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

std::string rowsDown(int n) {
    // A line feed never scrolls here: the target row is at most 25, and
    // the terminal has at least that many.
    return n <= 3 ? std::string(static_cast<size_t>(n), '\n') : csi(n, 'B');
}

}  // namespace

std::string Renderer::columnsForward(const Screen& screen, const Pen& pen, int row, int from,
                                     int to) const {
    if (to == from) return {};
    const std::string forward = csi(to - from, 'C');
    // Writing the few cells in between again is shorter than a move when
    // they need no colour change: every cell written shows the screen's own.
    std::string again;
    bool plain = pen.colour >= 0;  // else the background may not be black
    for (int c = from; c < to && plain; ++c) {
        const Cell& cell = screen.cells()[index(row, c)];
        plain = blank(cell.ch) || cell.colour == pen.colour;
        again += cp437ToUtf8(cell.ch);
    }
    return plain && again.size() <= forward.size() ? again : forward;
}

void Renderer::moveTo(std::string& out, Pen& pen, const Screen& screen, int row, int column) const {
    if (pen.row == row && pen.column == column) return;
    std::string best =
        "\x1b[" + std::to_string(row) + (column == 1 ? "" : ";" + std::to_string(column)) + "H";
    if (pen.row > 0) {
        // From where the pen stands: up or down, then along the row, or
        // back to its start first.
        const std::string vertical = row < pen.row   ? csi(pen.row - row, 'A')
                                     : row > pen.row ? rowsDown(row - pen.row)
                                                     : std::string();
        std::string along;
        if (column < pen.column) {
            along = column == pen.column - 1 ? "\b" : csi(pen.column - column, 'D');
        } else {
            along = columnsForward(screen, pen, row, pen.column, column);
        }
        const std::string fromStart = "\r" + columnsForward(screen, pen, row, 1, column);
        for (const std::string& option : {vertical + along, vertical + fromStart})
            if (option.size() < best.size()) best = option;
    }
    out += best;
    pen.row = row;
    pen.column = column;
}

void Renderer::paintCell(std::string& out, Pen& pen, const Screen& screen, int row,
                         int column) const {
    const Cell& cell = screen.cells()[index(row, column)];
    moveTo(out, pen, screen, row, column);
    if (!blank(cell.ch) || pen.colour < 0) {
        out += setColour(pen.colour, cell.colour);
        pen.colour = cell.colour;
    }
    out += cp437ToUtf8(cell.ch);
    if (++pen.column > Screen::kColumns) {
        // The terminal waits to wrap at the last column: position unknown.
        pen.row = pen.column = 0;
    }
}

bool Renderer::paintChanges(std::string& out, const Screen& screen, Pen& pen, size_t limit) const {
    const size_t head = out.size();
    for (int row = 1; row <= Screen::kRows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            const int i = index(row, column);
            if (!looksSame(screen_.cells()[i], screen.cells()[i])) {
                paintCell(out, pen, screen, row, column);
                if (out.size() - head > limit) return false;
            }
        }
    }
    return true;
}

void Renderer::paintWhole(std::string& out, const Screen& screen, Pen& pen) const {
    // Erasing takes the pen's background, so the whole terminal goes black;
    // a pen known to be plain grey on black needs no reset first.
    if (pen.colour != 7) out += "\x1b[0;37;40m";
    out += "\x1b[2J\x1b[H";
    pen = Pen{1, 1, 7};
    for (int row = 1; row <= Screen::kRows; ++row) {
        for (int column = 1; column <= Screen::kColumns; ++column) {
            if (!blank(screen.cells()[index(row, column)].ch))
                paintCell(out, pen, screen, row, column);
        }
    }
}

std::string Renderer::repaint() {
    return render(screen_);
}

std::string Renderer::render(const Screen& screen) {
    if (tooSmall()) {
        // The notice stands instead; this screen is the one a resize shows.
        keep(screen);
        if (shown_.notice) return {};
        shown_.notice = true;
        invalidate();
        shown_.cursorVisible = 0;
        return "\x1b[0m\x1b[2J\x1b[H\x1b[?25l" + noticeText(shown_.rows, shown_.columns);
    }
    shown_.notice = false;

    std::string out;
    const bool visible = screen.cursorVisible();
    if (!visible && shown_.cursorVisible != 0) out += "\x1b[?25l";

    // Painted straight into `out`. The changes, unless a few, are weighed
    // against a repaint, which takes them only when strictly shorter: they
    // are painted no further than the repaint is long, so that neither
    // string grows past the shorter of the two.
    const size_t head = out.size();
    const Pen start{shown_.row, shown_.column, shown_.colour};
    Pen pen = start;
    // A few changed cells are always shorter than a repaint.
    constexpr size_t kSmallChange = 64;
    if (!shown_.known) {
        pen = Pen{0, 0, -1};
        paintWhole(out, screen, pen);
    } else if (!paintChanges(out, screen, pen, kSmallChange)) {
        Pen wholePen{0, 0, shown_.colour};
        std::string whole(out, 0, head);
        paintWhole(whole, screen, wholePen);
        const size_t wholeLength = whole.size() - head;
        out.resize(head);
        out.reserve(head + wholeLength + kSmallChange);
        pen = start;
        if (!paintChanges(out, screen, pen, wholeLength)) {
            out = std::move(whole);
            pen = wholePen;
        }
    }

    if (visible) {
        moveTo(out, pen, screen, screen.cursorRow(),
               std::clamp(screen.cursorColumn(), 1, Screen::kColumns));
        if (shown_.cursorVisible != 1) out += "\x1b[?25h";
    }
    shown_.known = true;
    keep(screen);
    shown_.row = pen.row;
    shown_.column = pen.column;
    shown_.colour = pen.colour;
    shown_.cursorVisible = visible ? 1 : 0;
    return out;
}

}  // namespace proctor
