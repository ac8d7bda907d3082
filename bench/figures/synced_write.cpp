// SPDX-License-Identifier: MIT
#include "synced_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

// Reads a folder's regular files into memory and times how long it takes to replace a set of files
// durably. Names and bytes travel as an in-memory list, in directory order, so reading the sources
// stays outside the timed part. What is timed is the temporary writes, the journal, the renames
// and their syncs.
NamedBytes filesOf(const fs::path& folder) {
    NamedBytes files;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        files.emplace_back(entry.path().filename().string(),
                           std::string(std::istreambuf_iterator<char>(in), {}));
    }
    return files;
}

double changeSetSyncSeconds(const NamedBytes& files, const fs::path& scratch) {
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    const int folder = open(scratch.c_str(), O_RDONLY | O_DIRECTORY);
    const auto writeSynced = [&](const std::string& name, const std::string& bytes) {
        const int fd = openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const bool whole =
            fd >= 0 && write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        const bool synced = whole && fsync(fd) == 0;
        if (fd >= 0) close(fd);
        return synced;
    };
    // The old files are there, on the disk, as a change set finds them.
    bool ok = folder >= 0;
    // Once `ok` is false, each later `&&` skips its file operation, yet control still reaches the
    // close, the cleanup and the -1.
    for (const auto& [name, bytes] : files) ok = ok && writeSynced(name, bytes);
    ok = ok && fsync(folder) == 0;
    const auto start = std::chrono::steady_clock::now();
    std::string journal;
    for (const auto& [name, bytes] : files) {
        ok = ok && writeSynced(".~" + name, bytes);
        journal += ".~" + name + " " + name + "\n";
    }
    // The journal names the temporary files, so it goes in only after they are synced and before
    // the first of them is renamed.
    ok = ok && writeSynced(".~journal", journal) &&
         renameat(folder, ".~journal", folder, "journal") == 0 && fsync(folder) == 0;
    for (const auto& file : files) {
        ok = ok && renameat(folder, (".~" + file.first).c_str(), folder, file.first.c_str()) == 0;
    }
    // The timed syncs are one a file, one for the journal and three for the folder: four files
    // make 4 + 1 + 3 = 8.
    ok = ok && fsync(folder) == 0 && unlinkat(folder, "journal", 0) == 0 && fsync(folder) == 0;
    if (folder >= 0) close(folder);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(scratch);
    return ok ? seconds : -1;
}
