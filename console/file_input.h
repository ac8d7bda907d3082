// SPDX-License-Identifier: MIT
#pragma once
// The bytes of a file opened for reading, a buffer at a time. The size
// its one fstat gave says how much to ask for: a small file costs one
// read, and no read is made past its last byte.

#include <sys/types.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace proctor {

class FileInput {
  public:
    FileInput() = default;
    // Takes `fd` over; `size` is the file's size (0 when the file system
    // does not say, then it is read until a read returns nothing).
    FileInput(int fd, off_t size);
    // The bytes of a file read before.
    explicit FileInput(std::string bytes);
    ~FileInput();
    FileInput(FileInput&& other) noexcept;
    FileInput& operator=(FileInput&& other) noexcept;
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    bool isOpen() const { return fd_ >= 0 || held_; }
    // The whole file, read now, when it fits in one buffer.
    std::optional<std::string_view> whole();
    // The next byte without taking it, or -1 at the end. A read error is
    // the failure its errno maps to.
    int peek() {
        if (pos_ < end_) return static_cast<unsigned char>(buffer_[pos_]);
        return refill() ? static_cast<unsigned char>(buffer_[pos_]) : -1;
    }
    // The next byte, taken, or -1 at the end.
    int get() {
        const int c = peek();
        if (c >= 0) ++pos_;
        return c;
    }
    // A byte is waiting in the buffer: the end is not reached.
    bool hasBuffered() const { return pos_ < end_; }
    void close();

  private:
    bool refill();
    int fd_ = -1;
    // What the file's size says is still to come; -1 when it is unknown.
    off_t left_ = -1;
    std::unique_ptr<char[]> buffer_;
    size_t capacity_ = 0;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
    bool held_ = false;  // the bytes are all in the buffer, no file behind them
};

}  // namespace proctor
