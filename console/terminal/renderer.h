// SPDX-License-Identifier: MIT
#pragma once
// Turns a Screen into the bytes that make a terminal show it: cursor
// positioning, SGR colours on black, blink and cursor visibility. It keeps
// what the terminal shows, so each render sends only what changed.

#include <string>

#include "console/screen.h"

namespace proctor {

class Renderer {
  public:
    // What the terminal shows, as far as the renderer knows: carried across
    // a hand-off so that the next program sends only what it changes. The
    // cells are those of the last screen rendered (the carried screen, for
    // the next program), kept once, by the renderer.
    struct Shown {
        bool known = false;         // false: the next render repaints everything
        int row = 0, column = 0;    // the terminal's cursor; 0 when unknown
        int cursorVisible = -1;     // 0, 1, or -1 when unknown
        int colour = -1;            // the pen's colour 0-31, or -1 when unknown
        bool notice = false;        // the too-small notice is up
        int rows = 0, columns = 0;  // terminal size; 0 when unknown
    };

    // The size the terminal reports; any change repaints.
    void resize(int rows, int columns);
    // The terminal cannot hold 80 x 25: a notice stands instead of the screen.
    bool tooSmall() const;
    // The bytes that take the terminal from what it shows to `screen`.
    std::string render(const Screen& screen);
    // The last screen rendered, again: after a resize, or after something
    // else drew on the terminal.
    std::string repaint();
    // Forget what the terminal shows: the next render repaints it whole.
    void invalidate();
    // Forget all of it, the cursor's state and the size too.
    void forgetShown();

    const Shown& shown() const { return shown_; }
    // What another program left the terminal showing: `shown`, over the
    // cells of `onTerminal`.
    void setShown(const Shown& shown, const Screen& onTerminal);

    // The notice for a terminal of `rows` x `columns`.
    static std::string noticeText(int rows, int columns);

  private:
    void keep(const Screen& screen);
    struct Pen {
        int row = 0, column = 0, colour = -1;
    };
    // Each appends to `out`. The changes stop, false, once they are longer
    // than `limit`.
    bool paintChanges(std::string& out, const Screen& screen, Pen& pen, size_t limit) const;
    void paintWhole(std::string& out, const Screen& screen, Pen& pen) const;
    void paintCell(std::string& out, Pen& pen, const Screen& screen, int row, int column) const;
    void moveTo(std::string& out, Pen& pen, const Screen& screen, int row, int column) const;
    // The shortest way from column `from` to `to` (not before it) on `row`.
    std::string columnsForward(const Screen& screen, const Pen& pen, int row, int from,
                               int to) const;

    Shown shown_;
    // The last screen rendered: while shown_.known, the terminal's cells.
    Screen screen_;
};

// The SGR parameters of a colour 0-31 on the PC: "34" for 1 (blue), "91;5"
// for 28 (blinking light red).
std::string sgrColour(int colour);

}  // namespace proctor
