// SPDX-License-Identifier: MIT
#pragma once
// Opening a file to read it: only a regular file, and never through a link
// that leads out of the folder it is named in. A FIFO, a device or a socket
// is refused before a read could wait on it for ever; a link out of a
// package or a test folder (to ../secret/notes.txt, to /etc/passwd) is
// refused before a byte of its target is read.

#include <sys/stat.h>

#include <string>

namespace proctor {

enum class FileRefusal {
    kNone,
    kSystem,        // the open or fstat failed: `error` says why
    kDirectory,     // a directory
    kNotRegular,    // a FIFO, a device, a socket
    kLeavesFolder,  // a link (or "..") that leads out of the folder
};

// How containment in the folder is checked: by the kernel (openat2 with
// RESOLVE_BENEATH) where it has it, else by the path the open resolved to.
enum class Containment { kBest, kResolvedPath };

// An open descriptor (close it), or why there is none.
struct OpenedFile {
    int fd = -1;
    FileRefusal refusal = FileRefusal::kNone;
    int error = 0;          // errno for kSystem
    struct stat status {};  // what fstat gave for the opened file
    bool ok() const { return fd >= 0; }
};

// `name` (relative, subfolders allowed) in `folder`: every link on the way
// must stay inside `folder`, and so must "..".
OpenedFile openRegularFileIn(const std::string& folder, const std::string& name,
                             Containment how = Containment::kBest);
// `path` in its own folder: the file itself may be a link only to a file
// beside it, while the folders on the way are the caller's choice.
OpenedFile openRegularFile(const std::string& path, Containment how = Containment::kBest);
// `path` as named, links followed anywhere: for a file the user named
// (an import's input), which need only be a regular file.
OpenedFile openRegularFileAnywhere(const std::string& path);

// "is not a regular file", "is a link out of its folder", strerror: the
// words after a file's name in a message.
std::string refusalText(const OpenedFile& opened);

}  // namespace proctor
