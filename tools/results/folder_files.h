// SPDX-License-Identifier: MIT
#pragma once
// A student's data files read whole, each with one open and as few reads
// as its size needs: the refusals of the package's readers hold (only a
// regular file, never through a link out of the folder), a name is found
// without regard to case by the package's rule, and the folder is listed
// once, before its first file, so that a name it does not hold costs no
// open at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace results {

// A file a student's reading asked for by the name the folder holds, and
// the limit it was read to.
struct WantedFile {
    std::string name;
    size_t limit = 0;
};

// A folder read ahead of its student's reading: its listing, and the
// bytes of the regular files among those wanted that read whole without
// a fault. Anything else is left for the reading itself to meet.
struct FolderSnapshot {
    struct Entry {
        std::string name;
        unsigned char type;  // as the listing gave it (DT_REG, DT_LNK, ...)
    };
    bool listed = false;
    std::vector<Entry> entries;
    // One a file wanted, its name "" where it was not read.
    std::vector<std::pair<WantedFile, std::string>> files;
};

// The folder `path` (relative to the open folder `from`) read ahead into
// `into` as FolderFiles would read it, the room `into` holds used again;
// nothing listed when it cannot be opened.
void snapshotFolder(int from, const std::string& path, const std::vector<WantedFile>& wanted,
                    FolderSnapshot& into);

class FolderFiles {
  public:
    // The current folder's files; a name with a drive or a folder in it
    // is read by the package's own reader.
    FolderFiles() = default;
    // With what was read ahead of this student, if anything.
    explicit FolderFiles(const FolderSnapshot& snapshot);

    // Whether read() reads `dosName` itself: a name of the current folder.
    static bool readsItself(std::string_view dosName);

    // Fills `bytes` with the file named `dosName` (at most `limit` + 1
    // bytes, so that a file past the limit shows it) and is true; false
    // when there is no file of that name in any case. Any other failure is
    // thrown as the package's readers throw it.
    bool read(std::string_view dosName, size_t limit, std::string& bytes);

    // Whether the folder held an entry spelled exactly `name` when it was
    // listed; none when it has not been listed or cannot be.
    std::optional<bool> listed(std::string_view name) const;
    // The folder's entries changed (a change left half made was finished):
    // it is listed again before the next file.
    void forgetListing() {
        listing_ = Listing::kNotRead;
        ahead_.clear();
    }
    // The files read whole by their own names in the folder, and the limit
    // each was read to, in the order read.
    const std::vector<WantedFile>& filesRead() const { return read_; }

  private:
    enum class Listing { kNotRead, kRead, kUnreadable };
    using Entry = FolderSnapshot::Entry;
    void list();
    const Entry* exactly(std::string_view name) const;
    // The entry the package's lookup takes for `name`, "" when none.
    std::string spelling(const std::string& name) const;
    // Opens `path`, which the listing showed as a regular file, and reads
    // it; false when it is no longer one that a plain open may take.
    bool readListedFile(const std::string& path, const std::string& what, size_t limit,
                        std::string& bytes);
    Listing listing_ = Listing::kNotRead;
    std::vector<Entry> entries_;                             // when listed
    std::vector<std::pair<WantedFile, std::string>> ahead_;  // read ahead, not yet taken
    std::vector<WantedFile> read_;
};

}  // namespace results
