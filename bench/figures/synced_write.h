// SPDX-License-Identifier: MIT
#pragma once
// The disk's share of a change set: its files written and synced as the
// package's change sets sync them, with nothing computed and no process
// started, as the floor a durable write cannot go under.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

using NamedBytes = std::vector<std::pair<std::string, std::string>>;

// The regular files of `folder`, by name, with their bytes.
NamedBytes filesOf(const std::filesystem::path& folder);
// Seconds to replace `files` (written and synced first) in a fresh
// `scratch` folder the way a change set does: each to a temporary file and synced, a journal
// written, synced and renamed in, the renames, the journal removed, the folder synced after each of
// those three steps (ten syncs for six files); -1 on a failure.
double changeSetSyncSeconds(const NamedBytes& files, const std::filesystem::path& scratch);
