// SPDX-License-Identifier: MIT
#pragma once
// Several files of one directory replaced together: after a kill, a full
// disk or a power cut at any point, the next program sees either all of the
// old files or all of the new ones.
//
// Each file is written to a temporary file of its own (a TextWriter,
// staged instead of committed) and synced, as it joins or all together
// before the journal (FileSync). commit() then writes a journal,
// ".proctor-journal", naming every temporary file and the file it
// replaces; the journal is synced and renamed into place, and from that
// moment the change counts as made. The temporary files are renamed over
// their files, the directory synced, and the journal removed. A process
// killed before the journal is in place leaves only temporary files (the
// old set stands, and the next writer removes them); one killed after
// leaves the journal, and the next program that opens the directory
// finishes the renames (recoverChanges). While it commits, the writer holds
// a lock on the journal, so a reader never finishes a change still being
// made.

#include <string>
#include <vector>

#include "console/files.h"

namespace proctor {

// The journal's name in the directory it belongs to.
inline constexpr const char* kJournalName = ".proctor-journal";

// When the set's files are synced: each as it joins (a failure is the
// file's own), or all of them at commit, one after another once every one
// is written, which a journaling file system does with one flush of its
// log where the other way takes one a file.
enum class FileSync { kEachAsAdded, kAllAtCommit };

class ChangeSet {
  public:
    explicit ChangeSet(FileSync sync = FileSync::kEachAsAdded) : sync_(sync) {}
    // What was added and not committed is removed: the old files stand.
    ~ChangeSet();
    ChangeSet(const ChangeSet&) = delete;
    ChangeSet& operator=(const ChangeSet&) = delete;

    // The writer's file joins the set: its bytes are flushed (and synced,
    // unless the set syncs all at commit) into its temporary file, which the
    // set now owns. Every file of a set
    // lies in one directory. Failure 61, 70, 57, ... as TextWriter::commit.
    void add(TextWriter& writer);
    bool empty() const { return files_.empty(); }

    // Makes every added file the new one, all together. A failure before
    // the journal is in place leaves the old set (and the set can be
    // committed again); one after it leaves the journal, which the next
    // commit() or recoverChanges() carries out. A set of one file needs no
    // journal: its rename is the change.
    void commit();

  private:
    void writeJournal(int dirFd);
    void syncFiles();
    // The files are in place: the memo takes those it remembers, and the
    // ones still open are closed.
    void placeAll();
    FileSync sync_;
    // A file whose sync failed: the set can no longer be made whole.
    std::string unsynced_;
    int unsyncedError_ = 0;
    std::string directory_;
    std::vector<StagedFile> files_;
    int journalFd_ = -1;
    bool journaled_ = false;
};

// Finishes a change that a killed process left in `directory` (a host
// path). Where there is none it costs one failed open. Waits while a live
// process is still committing one. A directory the program cannot write
// keeps its journal for the next program that can. Failure 57, 70, ...
// when a rename of the change fails.
void recoverChanges(const std::string& directory);

// A session's program has finished the changes in `directory` and cleared
// its leftovers, and its lock keeps every other writer out: the writers of
// this process need not look there again. One directory at a time; a
// commit of this process that fails once its journal is in place makes
// them look again.
void markChangesFinished(const std::string& directory);
bool changesFinished(const std::string& directory);
// The session has ended: no directory is known to be finished.
void forgetFinishedChanges();
// Whether the program that execed this one had finished the changes in
// `directory` (the mark travels in the environment). Only a program that
// holds the session's lock as handed over may take it for its own.
bool changesFinishedBeforeExec(const std::string& directory);

}  // namespace proctor
