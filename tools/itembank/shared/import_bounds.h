// SPDX-License-Identifier: MIT
#pragma once
// How much an import reads from outside. The bounds lie far past any real
// question bank (a bank of a thousand questions is a few hundred KiB), so
// that a hostile file (a zip bomb, an item referred to again and again, a
// file of gigabytes) is refused by name instead of taking the machine's
// memory.

#include <cstddef>
#include <stdexcept>
#include <string>

#include "console/regular_file.h"

namespace itembank {

// One file: an input, a file of a package's folder, an entry of a zip.
inline constexpr size_t kMostFileBytes = size_t{16} << 20;
// A zip package unpacked, all its entries together.
inline constexpr size_t kMostPackageBytes = size_t{64} << 20;
// What one input's references read in all, a file read again counted
// again: an honest package reads each of its files about once.
inline constexpr size_t kMostBytesRead = 4 * kMostPackageBytes;
// Items in one import: ten full tests (a test holds at most 450). Met as
// the items are read, so that a file of a million tiny questions is
// refused at the first item past it instead of filling the memory.
inline constexpr size_t kMostImportedItems = 4500;
// The text of one item (stem, choices and explanations together) or of one
// passage: thousands of lines, far past anything a student pages through,
// and small enough that laying it out and packing it stays within a few
// times its size. A question's source may spend as much again on markup.
inline constexpr size_t kMostItemTextBytes = size_t{256} << 10;
inline constexpr size_t kMostQuestionSourceBytes = 2 * kMostItemTextBytes;
// Opening marks (a '<' not followed by '/') in one XML document, counted
// before it is parsed: its tree takes some sixty bytes a node, so a file of
// nothing but tiny elements would take fifteen times its size. Real
// packages have a few thousand.
inline constexpr size_t kMostXmlMarkup = 250000;
// Elements in the content of one element read as text (a stem, a choice, a
// passage): each is built again as HTML, at twice the cost.
inline constexpr size_t kMostTextElements = 20000;
// Elements inside elements in one XML document. Real items nest a few
// dozen deep; the readers walk the tree recursively.
inline constexpr int kMostXmlDepth = 256;

// A refusal for passing one of the bounds: unlike a file that is merely
// missing or unreadable, it refuses the whole input.
class BoundExceeded : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A file that is there but is never read: a FIFO, a device, a directory,
// a link out of its package's folder.
class RefusedFile : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The item past kMostImportedItems: the whole import is refused, not only
// the input it came in.
class TooManyItems : public BoundExceeded {
  public:
    using BoundExceeded::BoundExceeded;
};

// The whole of `path`; throws std::runtime_error naming it when it cannot
// be read, RefusedFile when it is not a regular file (a FIFO would hang
// the import),
// BoundExceeded when it holds more than kMostFileBytes (and reads no
// further). Links are followed: the user named the file.
std::string readImportFile(const std::string& path);
// The same for `name` inside a package's `folder`, refused when a link on
// the way (or "..") leads out of the folder.
std::string readImportFileIn(const std::string& folder, const std::string& name);
// The whole file behind `opened`, which it closes: the refusal, or a read
// failure, naming `path`; BoundExceeded past `most` bytes.
std::string readOpenedFile(const proctor::OpenedFile& opened, const std::string& path, size_t most);

// Counts bytes against a bound; `take` throws BoundExceeded with
// `refusal` once the count would pass it.
class ByteBudget {
  public:
    ByteBudget(size_t most, std::string refusal) : most_(most), refusal_(std::move(refusal)) {}
    void take(size_t bytes);

  private:
    size_t most_;
    size_t used_ = 0;
    std::string refusal_;
};

// "16 MiB": a bound as messages and the documentation write it.
std::string sizeText(size_t bytes);

}  // namespace itembank
