// SPDX-License-Identifier: MIT
#pragma once
// DOS files on a Linux disk: names mapped to host paths, text records in
// their exact byte forms, and whole-file replacement. Every failure is a
// numbered Failure (53 file not found, 62 input past end, 70 permission
// denied, 71 disk not ready, 76 path not found, ...).

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/file_input.h"

namespace proctor {

// The host path of a DOS file name: "\" becomes "/"; a drive letter "X:"
// becomes the directory named by PROCTOR_DRIVE_X (none set: failure 71);
// an existing file (and each directory on the way) is found without regard
// to case; a new file keeps the name as spelled.
std::string hostPath(std::string_view dosName);

// The name of the entry of `directory` that equals `name` without regard
// to case, or "" when none does. When several do, the one spelled as asked,
// else the first in byte order, so that a lookup is repeatable. Every
// program and tool finds a file by this one rule, so the authoring checks
// find the file the engine will open.
std::string findWithoutCase(const std::string& directory, std::string_view name);
// Every entry of `directory` that equals `name` without regard to case (ASCII
// letters only), in the order a lookup takes them: the one spelled as asked,
// then the others in byte order.
std::vector<std::string> namesWithoutCase(const std::string& directory, std::string_view name);
// The session's directory changes under this process's own hands: the
// listing that namesWithoutCase keeps of it (only while the session's lock
// holds it) is no longer the directory's.
void forgetFolderListing();
// A change is over: what its first new file showed of the mode a new file
// gets in its directory is not taken past it.
void forgetCreatedMode();
// The same entry as a path in `directory`, or "" when none is there.
std::string pathWithoutCase(const std::string& directory, std::string_view name);

// Removes the temporary files that killed processes left in `directory`
// (a host path, "" for the current one): a writer's, ".~NAME.PID.N", whose
// process is gone, and only a regular file.
void removeLeftoverTemporaries(const std::string& directory);
// The same by the one listing that shows whether a change stands half made
// there (its journal, which recoverChanges finishes): then nothing is
// removed and the answer is false. Only for a directory that no writer can
// enter meanwhile (the session's lock holds it).
bool removeLeftoversWithoutJournal(const std::string& directory);

// The longest line, field or number a text file may hold: twice what the
// whole screen shows. Past it a read is failure 9 and keeps no more of it
// in memory.
constexpr size_t kTextLineBytes = 4096;

// Reads a DOS text file: lines end in CR LF, a byte 26 ends the file, a
// last line without CR LF is read as well.
class TextReader {
  public:
    explicit TextReader(std::string_view dosName);  // failure 53, 76, 70, ...
    // Reads `bytes`, the whole file `dosName` read already (a tool that
    // reads many small files reads each with one open); failures name it.
    TextReader(std::string_view dosName, std::string bytes);
    ~TextReader();
    TextReader(const TextReader&) = delete;
    TextReader& operator=(const TextReader&) = delete;

    // No character remains (or the next one is byte 26).
    bool atEnd();
    // The next line without its CR LF; failure 62 at the end.
    std::string readLine();
    // Field input of a number: skips spaces, CR and LF, reads an optional
    // sign, digits and decimal part, skips spaces and consumes one comma or
    // line end (text that is not a number reads as 0 and is consumed up to
    // the comma or line end). Failure 62 at the end.
    double readNumber();
    // readNumber into a 16-bit integer (rounded to nearest, halves to
    // even); failure 6 when it does not fit.
    int readInteger();
    // Field input of text: skips leading spaces, takes the characters up to
    // the next comma or line end, which it consumes. Failure 62 at the end.
    std::string readField();
    void close();

  private:
    int peek();  // -1 at the end
    int get();
    // Appends `c` to a line or field being read; failure 9 past the bound.
    void append(std::string& text, int c) const;
    FileInput input_;
    std::string name_;
};

// Reads a file byte by byte (the section data file).
class ByteReader {
  public:
    explicit ByteReader(std::string_view dosName);
    ~ByteReader();
    ByteReader(const ByteReader&) = delete;
    ByteReader& operator=(const ByteReader&) = delete;
    // Failure 62 when no byte remains.
    uint8_t readByte() {
        // The section loader reads every byte through here: the common case
        // stays inline, the end and errors go the long way.
        if (input_.hasBuffered()) return static_cast<uint8_t>(input_.get());
        return readByteAtEnd();
    }
    bool atEnd();
    void close();

  private:
    uint8_t readByteAtEnd();
    FileInput input_;
};

// A small file the chain remembers, as just written whole: its path, its
// bytes and the fstat of the new file (no path: nothing to remember).
struct WrittenFile {
    std::string path;
    std::string bytes;
    struct stat status {};
    // No status yet: it is taken of the file, still open, once in place.
    bool statusOnceInPlace = false;
};
// The memo takes the new bytes once the file is in place (one stat, of the
// path or of `descriptor`, the new file still open, where it is given).
void rememberPlacedFile(const WrittenFile& written, int descriptor = -1);

// A written file waiting in its temporary file: `directory` (a host path,
// "." for the current one) holds both names.
struct StagedFile {
    std::string directory;
    std::string temporaryName;
    std::string finalName;
    // The temporary file, still open and not yet synced (stageUnsynced), or
    // synced and kept open for the memo's look at it once in place, or -1.
    int descriptor = -1;
    bool synced = false;
    WrittenFile written;
};

// Writes a file that replaces the old one whole or not at all: the bytes go
// to a temporary file ".~NAME.PID.N" in the same directory, which commit()
// flushes and renames over the old file. A failure at any point, or
// destruction without commit(), leaves the old file as it was. A change
// that a killed process left half made in that directory is finished, and
// the temporary files that killed processes left there are removed, first.
class TextWriter {
  public:
    explicit TextWriter(std::string_view dosName);  // failure 71, 76, 70, ...
    // A writer made right after this program read the file whole, under
    // the session's lock: it takes the look the read took at the old file
    // instead of a second one.
    enum class OldFile { kLookAgain, kAsJustRead };
    TextWriter(std::string_view dosName, OldFile old);
    ~TextWriter();
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    void writeRecord(std::string_view text);  // text, CR LF
    void writeNumberRecord(long number);      // " 7 " CR LF
    void writeNumberTextRecord(long number);  // " 7" CR LF
    void writeBytes(std::string_view bytes);  // exactly these bytes
    // Flushes, syncs and renames over the old file; failure 61, 70, 57, ...
    void commit();
    // Flushes and syncs the temporary file without renaming it: the caller
    // (a ChangeSet) takes it over. Failure 61, 70, 57, ...
    StagedFile stage();
    // As stage(), but the file is handed over open and not yet synced: the
    // ChangeSet syncs it with the rest of its files. Failure 61, 70, ...
    StagedFile stageUnsynced();

  private:
    // Closes and removes the temporary file; the old file stays as it was.
    void abandon();
    void writePending();
    // The descriptor, synced and still open, where `keepOpen` and the memo
    // looks at the file only once in place; else -1, the file closed.
    int flushAndClose(bool keepOpen);
    StagedFile stagedNames();
    [[noreturn]] void fail(int errnoValue);
    int fd_ = -1;
    std::string pending_;
    bool wroteBefore_ = false;  // bytes went to the file before the last flush
    // The old file's mode, given to the new one once written (only where the
    // memo may take the file, whose fstat then shows whether it has it).
    std::optional<mode_t> keptMode_;
    bool modeMadeRight_ = false;
    bool askedDefaultMode_ = true;  // made asking for 0666
    WrittenFile written_;
    std::string tempPath_;
    std::string finalPath_;
};

}  // namespace proctor
