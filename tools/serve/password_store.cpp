// SPDX-License-Identifier: MIT
#include "tools/serve/password_store.h"

#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace serve {
namespace fs = std::filesystem;

namespace {

// Makes, checks and stores the class's passwords. A hash from hashPassword() goes to disk through
// the two write functions, comes back through the two read functions, and is compared by
// passwordMatches(). Each write replaces the whole file, so changing one student means reading the
// map, altering it and writing all of it back. A failed write throws PasswordError, while a file
// that cannot be opened reads as no passwords. startSodium() must succeed before anything is
// hashed.
void writePrivateFile(const fs::path& path, const std::string& text) {
    const fs::path temporary = path.string() + ".new";
    const int fd =
        open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) throw PasswordError(temporary.string() + ": " + std::strerror(errno));
    size_t done = 0;
    // write() may take only part of the text, so the loop goes on from where it stopped.
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            // Saved first, since close() and unlink() may change errno.
            const int error = errno;
            close(fd);
            unlink(temporary.c_str());
            throw PasswordError(temporary.string() + ": " + std::strerror(error));
        }
        done += static_cast<size_t>(n);
    }
    // The data is flushed before the rename, so the final name does not come to stand for contents
    // still on their way to the disk.
    if (fsync(fd) != 0 || close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        unlink(temporary.c_str());
        throw PasswordError(path.string() + ": " + std::strerror(error));
    }
}

std::optional<std::string> readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

bool startSodium() {
    return sodium_init() >= 0;
}

std::string newPassword() {
    static constexpr char kAlphabet[] = "abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string password;
    for (int i = 0; i < 10; ++i) {
        // sizeof counts the closing NUL: 57 - 1 leaves 56 characters, and the index runs from 0 to
        // 55.
        password += kAlphabet[randombytes_uniform(sizeof kAlphabet - 1)];
    }
    return password;
}

std::string hashPassword(const std::string& password) {
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, password.c_str(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw PasswordError("not enough memory to hash a password");
    return hash;
}

bool passwordMatches(const std::string& hash, const std::string& password) {
    return crypto_pwhash_str_verify(hash.c_str(), password.c_str(), password.size()) == 0;
}

void spendACheck(const std::string& password) {
    // Made once, on the first call, with the same cost settings as the stored hashes, so checking
    // against it takes similar work.
    static const std::string nothing = hashPassword("");
    passwordMatches(nothing, password);
}

std::map<std::string, std::string> readStudentHashes(const fs::path& classDir) {
    std::map<std::string, std::string> hashes;
    const std::optional<std::string> text = readFile(classDir / kStudentPasswordsFile);
    if (!text) return hashes;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        const size_t tab = line.find('\t');
        // A line with no tab or no name is skipped; if a name comes twice, the later line wins.
        if (tab == std::string::npos || tab == 0) continue;
        hashes[line.substr(0, tab)] = line.substr(tab + 1);
    }
    return hashes;
}

std::optional<std::string> readTeacherHash(const fs::path& classDir) {
    std::optional<std::string> text = readFile(classDir / kTeacherPasswordFile);
    if (!text) return std::nullopt;
    while (!text->empty() && (text->back() == '\n' || text->back() == '\r')) text->pop_back();
    if (text->empty()) return std::nullopt;
    return text;
}

void writeStudentHashes(const fs::path& classDir,
                        const std::map<std::string, std::string>& hashes) {
    std::string text;
    // Reading splits at the first tab, so a name must hold neither a tab nor a line end.
    for (const auto& [name, hash] : hashes) text += name + "\t" + hash + "\n";
    writePrivateFile(classDir / kStudentPasswordsFile, text);
}

void writeTeacherHash(const fs::path& classDir, const std::string& hash) {
    writePrivateFile(classDir / kTeacherPasswordFile, hash + "\n");
}

}  // namespace serve
