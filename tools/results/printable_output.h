// SPDX-License-Identifier: MIT
#pragma once
// The text report on its way to a terminal: what is written is held in a
// buffer and passed on whole lines at a time, each made printable as the
// package's PrintableLines makes it. A line of plain printable ASCII, the
// most of a report, is already what the terminal may be shown and goes on
// as it stands, with the lines around it in one write.

#include <ostream>
#include <streambuf>
#include <string>

namespace results {

class PrintableOutput : public std::streambuf {
  public:
    explicit PrintableOutput(std::ostream& out);
    // What is left of a last line without its line end goes on too.
    ~PrintableOutput() override;
    PrintableOutput(const PrintableOutput&) = delete;
    PrintableOutput& operator=(const PrintableOutput&) = delete;

  protected:
    int_type overflow(int_type c) override;
    int sync() override;

  private:
    // Passes on every whole line in the buffer; the rest waits.
    void passLines();
    std::ostream& out_;
    std::string line_;  // the start of a line begun in a buffer before
    char buffer_[1 << 14];
};

}  // namespace results
