// SPDX-License-Identifier: MIT
#pragma once
// The class's passwords, kept only as Argon2id hashes (libsodium's
// crypto_pwhash_str) in two files of the class directory, readable by
// their owner alone: one NAME<TAB>HASH line a student, and the teacher's.

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>

namespace serve {

inline constexpr const char* kStudentPasswordsFile = ".proctor-serve-passwords";
inline constexpr const char* kTeacherPasswordFile = ".proctor-serve-teacher";

class PasswordError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Starts libsodium; false when it cannot (no random source).
bool startSodium();

// A fresh password a student can type from a sheet: ten letters and
// digits without the look-alikes (0/O, 1/l/I).
std::string newPassword();

// The hash to store; throws PasswordError when memory runs short.
std::string hashPassword(const std::string& password);

// Whether `password` is the one `hash` was made from.
bool passwordMatches(const std::string& hash, const std::string& password);

// Spends the time of a check against a hash of nothing, so that a name
// with no password answers as slowly as a wrong password.
void spendACheck(const std::string& password);

// Student name -> hash, from the class's file (empty when there is none).
std::map<std::string, std::string> readStudentHashes(const std::filesystem::path& classDir);
std::optional<std::string> readTeacherHash(const std::filesystem::path& classDir);

// Written whole to a new file and renamed over the old one, mode 0600.
void writeStudentHashes(const std::filesystem::path& classDir,
                        const std::map<std::string, std::string>& hashes);
void writeTeacherHash(const std::filesystem::path& classDir, const std::string& hash);

}  // namespace serve
