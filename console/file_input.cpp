// SPDX-License-Identifier: MIT
#include "console/file_input.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

#include "console/failure.h"

namespace proctor {

namespace {

// A section's data file fits in one buffer; a larger file is read in
// pieces of this size, so memory stays small whatever the file.
constexpr size_t kMostBuffer = 16 * 1024;
constexpr size_t kUnknownSizeBuffer = 4096;

}  // namespace

FileInput::FileInput(int fd, off_t size) : fd_(fd), left_(size > 0 ? size : -1) {
    capacity_ = size > 0 ? std::min(static_cast<size_t>(size), kMostBuffer) : kUnknownSizeBuffer;
    buffer_ = std::make_unique<char[]>(capacity_);
}

FileInput::FileInput(std::string bytes)
    : left_(0), capacity_(bytes.size()), end_(bytes.size()), held_(true) {
    buffer_ = std::make_unique<char[]>(std::max<size_t>(1, bytes.size()));
    std::copy(bytes.begin(), bytes.end(), buffer_.get());
    ended_ = bytes.empty();
}

std::optional<std::string_view> FileInput::whole() {
    if (pos_ != 0 || end_ != 0 || ended_) return std::nullopt;
    if (!refill()) return std::string_view();
    if (left_ != 0) return std::nullopt;
    return std::string_view(buffer_.get(), end_);
}

FileInput::~FileInput() {
    close();
}

FileInput::FileInput(FileInput&& other) noexcept {
    *this = std::move(other);
}

FileInput& FileInput::operator=(FileInput&& other) noexcept {
    if (this == &other) return *this;
    close();
    fd_ = std::exchange(other.fd_, -1);
    left_ = other.left_;
    buffer_ = std::move(other.buffer_);
    capacity_ = std::exchange(other.capacity_, 0);
    pos_ = std::exchange(other.pos_, 0);
    end_ = std::exchange(other.end_, 0);
    ended_ = std::exchange(other.ended_, false);
    held_ = std::exchange(other.held_, false);
    return *this;
}

void FileInput::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    held_ = false;
    pos_ = end_ = 0;
}

bool FileInput::refill() {
    if (ended_ || fd_ < 0) {
        ended_ = true;
        pos_ = end_ = 0;
        return false;
    }
    pos_ = end_ = 0;
    // Every byte the size promised is in: a regular file ends there.
    if (left_ == 0) {
        ended_ = true;
        return false;
    }
    bool blockingSet = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_.get(), capacity_);
        if (n > 0) {
            end_ = static_cast<size_t>(n);
            if (left_ > 0) left_ = std::max<off_t>(0, left_ - n);
            return true;
        }
        if (n == 0) {
            ended_ = true;
            return false;
        }
        if (errno == EINTR) continue;
        // The file was opened without blocking (so that a FIFO could not
        // hold the open); a file system that heeds that for a regular file
        // is asked again with blocking reads.
        if (errno == EAGAIN && !blockingSet) {
            blockingSet = true;
            if (::fcntl(fd_, F_SETFL, 0) == 0) continue;
        }
        throw Failure(failureNumberForErrno(errno));
    }
}

}  // namespace proctor
