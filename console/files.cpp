// SPDX-License-Identifier: MIT
#include "console/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <optional>
#include <vector>

#include "console/change_set.h"
#include "console/failure.h"
#include "console/file_memo.h"
#include "console/process_id.h"
#include "console/regular_file.h"
#include "console/screen.h"

namespace proctor {

namespace {

constexpr int kEndOfFileMark = 26;

struct ResolvedPath {
    std::string path;
    // A directory on the way does not exist (or is not a directory): the
    // file cannot be there, whatever its name.
    bool directoryMissing = false;
};

char upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (upper(a[i]) != upper(b[i])) return false;
    }
    return true;
}

// The same directory however spelled: "" and "./" are ".", "data/" is "data".
std::string folderSpelling(std::string_view directory) {
    std::string spelled(directory);
    while (spelled.size() > 1 && spelled.back() == '/') spelled.pop_back();
    if (spelled.empty() || spelled == "./") spelled = ".";
    return spelled;
}

// The names of the session's directory as this process listed them last.
// The session's lock keeps every other writer out, and this process
// forgets the listing whenever it changes the directory itself, so later
// lookups without regard to case are answered from it.
struct FolderListing {
    std::string directory;  // as folderSpelling() gives it
    std::vector<std::string> names;
};

std::optional<FolderListing>& folderListing() {
    static std::optional<FolderListing> listing;
    return listing;
}

// The mode a file made in the session's directory was seen to get of the
// 0666 it asked for (the umask or the directory's default ACL takes the
// rest, bit by bit), for the rest of the change that file belongs to.
struct CreatedMode {
    std::string directory;  // as folderSpelling() gives it
    mode_t mode = 0;
};

std::optional<CreatedMode>& createdMode() {
    static std::optional<CreatedMode> seen;
    return seen;
}

// Whether a file made in `directory` asking for `mode` gets exactly it:
// every bit of it survived when 0666 was asked for there.
bool keepsAskedMode(const std::string& directory, mode_t mode) {
    const std::optional<CreatedMode>& seen = createdMode();
    return seen && seen->directory == folderSpelling(directory) && changesFinished(directory) &&
           (mode & ~seen->mode) == 0;
}

// The listing of `directory`, when this process holds one.
const FolderListing* heldListing(const std::string& directory) {
    const std::optional<FolderListing>& listing = folderListing();
    if (!listing || listing->directory != folderSpelling(directory)) return nullptr;
    // The lock may have gone since (the session ended).
    if (!changesFinished(directory)) return nullptr;
    return &*listing;
}

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string join(const std::string& directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    if (directory.back() == '/') return directory + std::string(name);
    return directory + "/" + std::string(name);
}

// The host directory of drive `letter`; a drive without one has no disk.
std::string driveDirectory(char letter) {
    const std::string variable = std::string("PROCTOR_DRIVE_") + upper(letter);
    const char* value = std::getenv(variable.c_str());
    const std::string drive = std::string(1, upper(letter)) + ":";
    if (value == nullptr || *value == '\0') {
        throw Failure(err::kDiskNotReady,
                      "drive " + drive + " has no directory (" + variable + " is not set)");
    }
    if (!isDirectory(value)) {
        throw Failure(err::kDiskNotReady,
                      "drive " + drive + " directory " + value + " (" + variable + ") is missing");
    }
    return value;
}

// A DOS name split into where it starts (a drive's directory, the root,
// or nothing for the current directory) and its parts joined by '/'.
struct SplitName {
    std::string base;
    std::string spelled;
};

SplitName splitDosName(std::string_view dosName) {
    SplitName name;
    std::string_view rest = dosName;
    const bool hasDrive =
        dosName.size() >= 2 && dosName[1] == ':' &&
        ((dosName[0] >= 'A' && dosName[0] <= 'Z') || (dosName[0] >= 'a' && dosName[0] <= 'z'));
    if (hasDrive) {
        name.base = driveDirectory(dosName[0]);
        rest = dosName.substr(2);
    }
    name.spelled = std::string(rest);
    std::replace(name.spelled.begin(), name.spelled.end(), '\\', '/');
    // A name from the root: the drive's directory, or the host's root.
    if (!name.spelled.empty() && name.spelled.front() == '/' && !hasDrive) name.base = "/";
    return name;
}

ResolvedPath resolve(std::string_view dosName) {
    if (dosName.empty() || dosName.find('\0') != std::string_view::npos) {
        throw Failure(err::kBadFileName, "\"" + std::string(dosName) + "\"");
    }
    const auto [base, spelled] = splitDosName(dosName);

    ResolvedPath result;
    result.path = base;
    bool missing = false;
    size_t pos = 0;
    while (pos <= spelled.size()) {
        size_t slash = spelled.find('/', pos);
        if (slash == std::string::npos) slash = spelled.size();
        const std::string_view part = std::string_view(spelled).substr(pos, slash - pos);
        const bool last = slash >= spelled.size();
        pos = slash + 1;
        if (part.empty()) continue;
        if (missing) {
            result.directoryMissing = true;
            result.path = join(result.path, part);
            continue;
        }
        std::string candidate = join(result.path, part);
        if (part != "." && part != ".." && !exists(candidate)) {
            const std::string found = findWithoutCase(result.path, part);
            if (!found.empty()) {
                candidate = join(result.path, found);
            } else {
                missing = true;
            }
        }
        if (!last && !missing && !isDirectory(candidate)) missing = true;
        result.path = std::move(candidate);
    }
    if (result.path.empty()) result.path = ".";
    return result;
}

// "data/" of "data/SECT.NUM", "" of "SECT.NUM".
std::string directoryPart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// No entry of the session's directory as listed last is `path`'s name in
// any case: a file there that would have to be looked up without regard to
// case and is not there.
bool isKnownMissing(const std::string& path) {
    const std::string directory = directoryPart(path);
    const FolderListing* listing = heldListing(directory);
    if (listing == nullptr) return false;
    const std::string_view name = std::string_view(path).substr(directory.size());
    return std::none_of(listing->names.begin(), listing->names.end(),
                        [&](const std::string& entry) { return sameLetters(entry, name); });
}

// "A:SECT.NUM (/media/a/SECT.NUM)": the name as the program spelled it,
// and where it was looked for when that differs.
std::string describe(std::string_view dosName, const std::string& path) {
    std::string text(dosName);
    if (path != dosName) text += " (" + path + ")";
    return text;
}

// The host path of `dosName` when every part of it is spelled as on the
// disk: what resolve() finds then, without a look at the disk.
std::string spelledPath(std::string_view dosName) {
    const auto [base, spelled] = splitDosName(dosName);
    std::string path = base;
    size_t pos = 0;
    while (pos <= spelled.size()) {
        size_t slash = spelled.find('/', pos);
        if (slash == std::string::npos) slash = spelled.size();
        const std::string_view part = std::string_view(spelled).substr(pos, slash - pos);
        pos = slash + 1;
        if (!part.empty()) path = join(path, part);
    }
    return path.empty() ? "." : path;
}

// A FIFO would hang the program at its first read, and a link out of the
// test's folder would show another file as the test's.
OpenedFile openContained(const std::string& path) {
    return openRegularFile(path);
}

void checkName(std::string_view dosName) {
    if (dosName.empty() || dosName.find('\0') != std::string_view::npos) {
        throw Failure(err::kBadFileName, "\"" + std::string(dosName) + "\"");
    }
}

FileInput openForReading(std::string_view dosName) {
    checkName(dosName);
    // The name as spelled is the common case and needs no look at the
    // directory; only a name the open does not find is looked up without
    // regard to case (and every other failure is reported as that lookup
    // reports it).
    std::string path = spelledPath(dosName);
    if (std::optional<std::string> bytes = recallFile(path)) return FileInput(std::move(*bytes));
    OpenedFile opened = openContained(path);
    if (opened.refusal == FileRefusal::kSystem) {
        const ResolvedPath resolved = resolve(dosName);
        if (resolved.directoryMissing)
            throw Failure(err::kPathNotFound, describe(dosName, resolved.path));
        if (resolved.path != path) {
            path = resolved.path;
            opened = openContained(path);
        }
    }
    const std::string what = describe(dosName, path);
    if (opened.refusal == FileRefusal::kSystem)
        throw Failure(failureNumberForErrno(opened.error), what);
    if (!opened.ok()) throw Failure(err::kPathFileAccess, what + " " + refusalText(opened));
    FileInput input(opened.fd, opened.status.st_size);
    noteFileJustRead(path, opened.status);
    // A small file is read whole now, and the next program of the chain
    // finds it in the memo while it stays the same file.
    if (opened.status.st_size > 0 && static_cast<size_t>(opened.status.st_size) <= kMemoFileBytes) {
        if (const std::optional<std::string_view> bytes = input.whole())
            rememberFile(path, opened.status, *bytes);
    }
    return input;
}

FileInput& openInput(FileInput& input) {
    if (!input.isOpen()) throw Failure(err::kIllegalCall, "the file is closed");
    return input;
}

// A writer hands its bytes to the system in pieces of this size at most.
constexpr size_t kWriteBuffer = 16 * 1024;

bool isDigit(int c) {
    return c >= '0' && c <= '9';
}

// A decimal number as the writer spells one: digits, no leading zero.
std::optional<long> plainNumber(std::string_view text) {
    if (text.empty() || text.size() > 10 || (text[0] == '0' && text.size() > 1)) return {};
    long value = 0;
    for (char c : text) {
        if (!isDigit(c)) return {};
        value = value * 10 + (c - '0');
    }
    return value;
}

// The process id in a writer's temporary name, ".~NAME.PID.N" exactly.
std::optional<pid_t> temporaryOwner(std::string_view name) {
    if (name.substr(0, 2) != ".~") return {};
    const size_t lastDot = name.rfind('.');
    if (lastDot == std::string_view::npos || lastDot < 3) return {};
    const size_t pidDot = name.rfind('.', lastDot - 1);
    if (pidDot == std::string_view::npos || pidDot < 3) return {};
    const std::optional<long> attempt = plainNumber(name.substr(lastDot + 1));
    const std::optional<long> pid = plainNumber(name.substr(pidDot + 1, lastDot - pidDot - 1));
    if (!attempt || !pid || *pid <= 0 || *pid > INT_MAX) return {};
    return static_cast<pid_t>(*pid);
}

// A directory opened for its listing: one open and a close, without the
// stdio-like stream (its fstat and its 32 kB buffer) that opendir makes.
class OpenDirectory {
  public:
    explicit OpenDirectory(const std::string& directory)
        : fd_(::open(directory.empty() ? "." : directory.c_str(),
                     O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    ~OpenDirectory() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenDirectory(const OpenDirectory&) = delete;
    OpenDirectory& operator=(const OpenDirectory&) = delete;
    bool isOpen() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // Calls `visit` with the name of every entry, read in pieces into a
    // buffer that a test's folder fills at once.
    template <typename Visit>
    void forEachName(Visit&& visit) {
        std::vector<char> buffer(4096);
        for (;;) {
            const ssize_t n = ::getdents64(fd_, buffer.data(), buffer.size());
            if (n <= 0) return;
            for (ssize_t at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const dirent64*>(buffer.data() + at);
                visit(static_cast<const char*>(entry->d_name));
                at += entry->d_reclen;
            }
        }
    }

  private:
    int fd_;
};

// A kill between a temporary file's creation and its rename leaves it
// behind: those of processes that no longer exist go before the next write
// into their directory. Nothing but a regular file of exactly that name.
void removeWhenLeftover(int dirFd, const char* name, pid_t self) {
    const std::optional<pid_t> owner = temporaryOwner(name);
    if (!owner || *owner == self) return;
    if (::kill(*owner, 0) == 0 || errno != ESRCH) return;
    struct stat st;
    if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode)) {
        forgetFolderListing();
        ::unlinkat(dirFd, name, 0);
    }
}

}  // namespace

void removeLeftoverTemporaries(const std::string& directory) {
    OpenDirectory dir(directory);
    if (!dir.isOpen()) return;
    const pid_t self = processId();
    dir.forEachName([&](const char* name) { removeWhenLeftover(dir.fd(), name, self); });
}

bool removeLeftoversWithoutJournal(const std::string& directory) {
    OpenDirectory dir(directory);
    if (!dir.isOpen()) return false;
    std::vector<std::string> temporaries;
    bool journal = false;
    dir.forEachName([&](const char* name) {
        if (std::string_view(name) == kJournalName) journal = true;
        if (temporaryOwner(name)) temporaries.emplace_back(name);
    });
    // A journal's temporary files are the change it makes: none goes
    // before it is carried out.
    if (!journal) {
        const pid_t self = processId();
        for (const std::string& name : temporaries)
            removeWhenLeftover(dir.fd(), name.c_str(), self);
    }
    return !journal;
}

void forgetFolderListing() {
    folderListing().reset();
}

void forgetCreatedMode() {
    createdMode().reset();
}

std::vector<std::string> namesWithoutCase(const std::string& directory, std::string_view name) {
    std::vector<std::string> matches;
    if (const FolderListing* listing = heldListing(directory)) {
        for (const std::string& entry : listing->names) {
            if (sameLetters(entry, name)) matches.push_back(entry);
        }
    } else {
        OpenDirectory dir(directory);
        if (!dir.isOpen()) return matches;
        // The session's directory is listed whole, once.
        std::optional<FolderListing> fresh;
        if (changesFinished(directory)) fresh = FolderListing{folderSpelling(directory), {}};
        dir.forEachName([&](const char* entry) {
            if (fresh) fresh->names.emplace_back(entry);
            if (sameLetters(entry, name)) matches.emplace_back(entry);
        });
        if (fresh) folderListing() = std::move(fresh);
    }
    std::sort(matches.begin(), matches.end());
    const auto exact = std::find(matches.begin(), matches.end(), name);
    if (exact != matches.end()) std::rotate(matches.begin(), exact, exact + 1);
    return matches;
}

std::string findWithoutCase(const std::string& directory, std::string_view name) {
    std::vector<std::string> matches = namesWithoutCase(directory, name);
    return matches.empty() ? std::string() : std::move(matches.front());
}

std::string pathWithoutCase(const std::string& directory, std::string_view name) {
    const std::string found = findWithoutCase(directory, name);
    return found.empty() ? std::string() : join(directory, found);
}

std::string hostPath(std::string_view dosName) {
    return resolve(dosName).path;
}

// ---- TextReader

TextReader::TextReader(std::string_view dosName)
    : input_(openForReading(dosName)), name_(dosName) {}

TextReader::TextReader(std::string_view dosName, std::string bytes)
    : input_(std::move(bytes)), name_(dosName) {}

TextReader::~TextReader() {
    close();
}

void TextReader::close() {
    input_.close();
}

int TextReader::peek() {
    const int c = openInput(input_).peek();
    return c == kEndOfFileMark ? -1 : c;
}

int TextReader::get() {
    FileInput& input = openInput(input_);
    // The mark stays where it is: everything after it is not the file's.
    if (input.peek() == kEndOfFileMark) return -1;
    return input.get();
}

bool TextReader::atEnd() {
    return peek() == -1;
}

void TextReader::append(std::string& text, int c) const {
    if (text.size() >= kTextLineBytes) {
        throw Failure(err::kSubscript,
                      name_ + ": a line longer than " + std::to_string(kTextLineBytes) + " bytes");
    }
    text.push_back(static_cast<char>(c));
}

std::string TextReader::readLine() {
    if (peek() == -1) throw Failure(err::kInputPastEnd, name_);
    std::string line;
    for (;;) {
        const int c = get();
        if (c == -1 || c == '\n') break;
        if (c == '\r') {
            if (peek() == '\n') get();
            break;
        }
        append(line, c);
    }
    return line;
}

double TextReader::readNumber() {
    for (int c = peek(); c == ' ' || c == '\r' || c == '\n'; c = peek()) get();
    if (peek() == -1) throw Failure(err::kInputPastEnd, name_);

    bool negative = false;
    if (peek() == '-' || peek() == '+') negative = get() == '-';
    std::string whole;
    std::string fraction;
    while (isDigit(peek())) append(whole, get());
    if (peek() == '.') {
        get();
        while (isDigit(peek())) append(fraction, get());
    }
    const bool isNumber = !whole.empty() || !fraction.empty();

    // What is not part of the number (all of a field that is no number, or
    // what sticks to the digits) goes with the field up to its comma or
    // line end.
    const auto fieldEnd = [](int c) { return c == -1 || c == ',' || c == '\r' || c == '\n'; };
    if (!isNumber || !(fieldEnd(peek()) || peek() == ' ')) {
        while (!fieldEnd(peek())) get();
    }
    while (peek() == ' ') get();
    if (peek() == ',') {
        get();
    } else if (peek() == '\r') {
        get();
        if (peek() == '\n') get();
    } else if (peek() == '\n') {
        get();
    }
    if (!isNumber) return 0.0;
    if (fraction.empty() && whole.size() <= 15) {
        // Whole digits only, the common case: exact without a conversion.
        double value = 0.0;
        for (const char c : whole) value = value * 10 + (c - '0');
        return negative ? -value : value;
    }

    const std::string text = (negative ? "-" : "") + (whole.empty() ? "0" : whole) + "." +
                             (fraction.empty() ? "0" : fraction);
    double value = 0.0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Too small to hold is zero; too large is an overflow.
        if (whole.find_first_not_of('0') != std::string::npos) {
            throw Failure(err::kOverflow, name_ + ": " + text);
        }
        return 0.0;
    }
    return value;
}

int TextReader::readInteger() {
    const double value = std::nearbyint(readNumber());
    if (!(value >= -32768.0 && value <= 32767.0)) {
        throw Failure(err::kOverflow, name_ + ": a number beyond -32768 to 32767");
    }
    return static_cast<int>(value);
}

std::string TextReader::readField() {
    if (peek() == -1) throw Failure(err::kInputPastEnd, name_);
    while (peek() == ' ') get();
    std::string field;
    for (;;) {
        const int c = peek();
        if (c == -1) break;
        get();
        if (c == ',' || c == '\n') break;
        if (c == '\r') {
            if (peek() == '\n') get();
            break;
        }
        append(field, c);
    }
    return field;
}

// ---- ByteReader

ByteReader::ByteReader(std::string_view dosName) : input_(openForReading(dosName)) {}

ByteReader::~ByteReader() {
    close();
}

void ByteReader::close() {
    input_.close();
}

uint8_t ByteReader::readByteAtEnd() {
    const int c = openInput(input_).get();
    if (c < 0) throw Failure(err::kInputPastEnd);
    return static_cast<uint8_t>(c);
}

bool ByteReader::atEnd() {
    // The loaders ask before every byte: one still buffered is no end.
    FileInput& input = openInput(input_);
    return !input.hasBuffered() && input.peek() < 0;
}

// ---- TextWriter

void rememberPlacedFile(const WrittenFile& written, int descriptor) {
    if (written.path.empty()) return;
    if (!written.statusOnceInPlace) {
        rememberWrittenFile(written.path, written.status, written.bytes);
        return;
    }
    // The open file is the very one written, whatever stands at the path by
    // now: a recall compares the path's file with it.
    struct stat placed {};
    if (descriptor >= 0 && ::fstat(descriptor, &placed) == 0)
        rememberPlacedFileStatus(written.path, placed, written.bytes);
}

TextWriter::TextWriter(std::string_view dosName) : TextWriter(dosName, OldFile::kLookAgain) {}

TextWriter::TextWriter(std::string_view dosName, OldFile oldFile) {
    checkName(dosName);
    // The name as spelled first; a file it does not find is looked up
    // without regard to case, and a new one keeps the spelling.
    finalPath_ = spelledPath(dosName);
    struct stat old;
    const std::optional<struct stat> justRead = takeStatusJustRead(finalPath_);
    bool replacing = false;
    if (oldFile == OldFile::kAsJustRead && justRead && changesFinished(directoryPart(finalPath_))) {
        old = *justRead;
        replacing = true;
    } else if (!isKnownMissing(finalPath_)) {
        replacing = ::stat(finalPath_.c_str(), &old) == 0;
        if (!replacing) {
            const ResolvedPath resolved = resolve(dosName);
            if (resolved.directoryMissing)
                throw Failure(err::kPathNotFound, describe(dosName, resolved.path));
            if (resolved.path != finalPath_) {
                finalPath_ = resolved.path;
                replacing = ::stat(finalPath_.c_str(), &old) == 0;
            }
        }
    }
    const std::string what = describe(dosName, finalPath_);
    if (replacing && S_ISDIR(old.st_mode)) {
        throw Failure(err::kPathFileAccess, what + " is a directory");
    }
    const std::string directory = directoryPart(finalPath_);
    const std::string base = finalPath_.substr(directory.size());
    const bool finished = changesFinished(directory);
    // A read-only file is not to be replaced, though its directory would let us.
    // Asked with the rights that opening it would use (the effective ones),
    // not with access()'s real user's. A file the chain found replaceable
    // and that is still that file needs no second look where the session's
    // lock holds the directory: nothing else comes before the temporary
    // file's open, which a file system gone read-only refuses as the check
    // would have.
    if (replacing && !(finished && isRememberedWritable(finalPath_, old))) {
        if (::faccessat(AT_FDCWD, finalPath_.c_str(), W_OK, AT_EACCESS) != 0)
            throw Failure(failureNumberForErrno(errno), what);
        rememberWritable(finalPath_, old);
    }

    // A journal's temporary files are leftovers only once it is carried out.
    if (!finished) {
        recoverChanges(directory.empty() ? "." : directory);
        removeLeftoverTemporaries(directory);
    }
    // A replaced file keeps its mode. Where a file made just now in this
    // directory showed that the mode asked for survives whole, the new file
    // is made with it and needs no change of mode.
    const mode_t oldMode = replacing ? old.st_mode & 07777 : 0;
    const bool remembered = replacing && isRemembered(finalPath_);
    const bool madeWithMode = replacing && keepsAskedMode(directory, oldMode);
    forgetFolderListing();
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        tempPath_ = directory + ".~" + base + "." + std::to_string(processId()) + "." +
                    std::to_string(attempt);
        fd = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    madeWithMode ? oldMode : 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        const int e = errno;
        tempPath_.clear();
        throw Failure(failureNumberForErrno(e), what);
    }
    if (remembered && !madeWithMode) {
        keptMode_ = oldMode;
    } else if (replacing && !madeWithMode) {
        ::fchmod(fd, oldMode);
    }
    // Its mode right from the start: the memo needs no look at the new
    // file before it is in place.
    modeMadeRight_ = remembered && madeWithMode;
    askedDefaultMode_ = !madeWithMode;
    fd_ = fd;
}

TextWriter::~TextWriter() {
    abandon();
}

void TextWriter::abandon() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    pending_.clear();
    if (!tempPath_.empty()) {
        forgetFolderListing();
        ::unlink(tempPath_.c_str());
    }
    tempPath_.clear();
}

void TextWriter::fail(int errnoValue) {
    abandon();
    throw Failure(failureNumberForErrno(errnoValue), finalPath_);
}

void TextWriter::writeBytes(std::string_view bytes) {
    if (fd_ < 0) throw Failure(err::kIllegalCall, "the file is closed");
    pending_.append(bytes);
    if (pending_.size() >= kWriteBuffer) writePending();
}

void TextWriter::writePending() {
    std::string_view rest = pending_;
    wroteBefore_ = wroteBefore_ || !rest.empty();
    while (!rest.empty()) {
        const ssize_t n = ::write(fd_, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(n < 0 ? errno : ENOSPC);
        rest.remove_prefix(static_cast<size_t>(n));
    }
    pending_.clear();
}

void TextWriter::writeRecord(std::string_view text) {
    writeBytes(text);
    writeBytes("\r\n");
}

void TextWriter::writeNumberRecord(long number) {
    writeRecord(numberForm(number));
}

void TextWriter::writeNumberTextRecord(long number) {
    writeRecord(numberText(number));
}

int TextWriter::flushAndClose(bool keepOpen) {
    if (fd_ < 0) throw Failure(err::kIllegalCall, "the file is closed");
    // A small file that the chain read before goes into the memo once in
    // place, so that the next program need not read it back.
    const bool remember =
        !wroteBefore_ && pending_.size() <= kMemoFileBytes && isRemembered(finalPath_);
    if (remember) written_ = {finalPath_, pending_, {}};
    writePending();
    // Made with its mode, kept open: the memo looks at the file once in place.
    const bool later = remember && modeMadeRight_ && keepOpen;
    if (later) written_.statusOnceInPlace = true;
    // Once written (a mode change moves no modification time) and before
    // the sync, which makes the mode as durable as the bytes.
    struct stat status {};
    const bool looked = remember && !later && ::fstat(fd_, &status) == 0;
    if (remember && !later && !looked) written_ = {};
    if (looked) written_.status = status;
    if (looked && askedDefaultMode_) {
        // Made asking for 0666 and changed by nothing since.
        createdMode() =
            CreatedMode{folderSpelling(directoryPart(finalPath_)), status.st_mode & 07777};
    }
    if (keptMode_ && (!looked || (status.st_mode & 07777) != *keptMode_)) ::fchmod(fd_, *keptMode_);
    keptMode_.reset();
    // A file system that cannot sync still holds the data once closed.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP) fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (later) return fd;
    if (::close(fd) != 0 && errno != EINTR) fail(errno);
    return -1;
}

StagedFile TextWriter::stagedNames() {
    const size_t slash = finalPath_.rfind('/');
    StagedFile staged;
    staged.directory = slash == std::string::npos ? "." : finalPath_.substr(0, slash + 1);
    staged.finalName = slash == std::string::npos ? finalPath_ : finalPath_.substr(slash + 1);
    staged.temporaryName = slash == std::string::npos ? tempPath_ : tempPath_.substr(slash + 1);
    staged.written = std::move(written_);
    written_ = {};
    tempPath_.clear();
    return staged;
}

StagedFile TextWriter::stage() {
    const int open = flushAndClose(true);
    StagedFile staged = stagedNames();
    staged.descriptor = open;
    staged.synced = open >= 0;
    return staged;
}

StagedFile TextWriter::stageUnsynced() {
    if (fd_ < 0) throw Failure(err::kIllegalCall, "the file is closed");
    writePending();
    if (keptMode_) ::fchmod(fd_, *keptMode_);
    keptMode_.reset();
    StagedFile staged = stagedNames();
    staged.descriptor = fd_;
    fd_ = -1;
    return staged;
}

void TextWriter::commit() {
    flushAndClose(false);
    forgetFolderListing();
    forgetCreatedMode();
    if (std::rename(tempPath_.c_str(), finalPath_.c_str()) != 0) fail(errno);
    tempPath_.clear();
    rememberPlacedFile(written_);
    written_ = {};

    // Make the new name itself durable; the file is in place already, so a
    // directory that cannot be synced is no failure of the write.
    const size_t slash = finalPath_.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : finalPath_.substr(0, slash + 1);
    const int dirFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

}  // namespace proctor
