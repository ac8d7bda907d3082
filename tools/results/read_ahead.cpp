// SPDX-License-Identifier: MIT
#include "tools/results/read_ahead.h"

namespace results {

namespace {

// Enough to keep the reading busy; few enough to cost little memory. The
// reader goes on again once half of them are taken.
constexpr size_t kAhead = 64;

}  // namespace

ReadAhead::ReadAhead(int from, std::vector<std::string> folders, std::vector<WantedFile> wanted)
    : from_(from), folders_(std::move(folders)), wanted_(std::move(wanted)), ring_(kAhead) {
    worker_ = std::thread([this] { run(); });
}

ReadAhead::~ReadAhead() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    worker_.join();
}

void ReadAhead::run() {
    for (size_t i = 0; i < folders_.size(); ++i) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            if (i - taken_ >= kAhead) {
                readerWaits_ = true;
                changed_.wait(lock, [&] { return stopping_ || i - taken_ <= kAhead / 2; });
                readerWaits_ = false;
            }
            if (stopping_) return;
        }
        FolderSnapshot& slot = ring_[i % kAhead];
        try {
            snapshotFolder(from_, folders_[i], wanted_, slot);
        } catch (const std::exception&) {
            slot.listed = false;  // the student's reading meets it itself
        }
        bool wake = false;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            read_ = i + 1;
            wake = takerWaits_ && (read_ - taken_ >= kAhead / 2 || read_ == folders_.size());
        }
        if (wake) changed_.notify_all();
    }
}

FolderSnapshot ReadAhead::next() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (read_ == taken_) {
        takerWaits_ = true;
        // A batch, not each folder as it comes.
        changed_.wait(lock,
                      [&] { return read_ - taken_ >= kAhead / 2 || read_ == folders_.size(); });
        takerWaits_ = false;
    }
    lock.unlock();
    // The reader keeps off this slot until it is taken.
    FolderSnapshot snapshot = ring_[taken_ % kAhead];
    lock.lock();
    ++taken_;
    const bool wake = readerWaits_ && read_ - taken_ <= kAhead / 2;
    lock.unlock();
    if (wake) changed_.notify_all();
    return snapshot;
}

}  // namespace results
