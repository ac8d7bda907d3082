// SPDX-License-Identifier: MIT
#pragma once
// The folders of a class read a few students ahead, on a thread of their
// own, while the students before are made sense of: the system's part of
// the reading and the program's go on side by side.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tools/results/folder_files.h"

namespace results {

class ReadAhead {
  public:
    // Reads `folders` (relative to the open folder `from`, which stays open
    // while this lives) in order, each for the files `wanted`.
    ReadAhead(int from, std::vector<std::string> folders, std::vector<WantedFile> wanted);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // A copy of the next folder's snapshot, in the order given; waits for it.
    FolderSnapshot next();

  private:
    void run();
    const int from_;
    const std::vector<std::string> folders_;
    const std::vector<WantedFile> wanted_;
    // The snapshots in a ring, each one's room used again by the reader:
    // memory one thread takes and the other gives back would cost more
    // than the reading saves.
    std::vector<FolderSnapshot> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    size_t read_ = 0;   // folders read into the ring
    size_t taken_ = 0;  // folders copied out of it
    // Each side is woken only when it waits: a hand-over of every folder
    // would cost more system calls than the reading it overlaps.
    bool readerWaits_ = false;
    bool takerWaits_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace results
