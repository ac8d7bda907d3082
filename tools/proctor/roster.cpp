// SPDX-License-Identifier: MIT
#include "tools/proctor/roster.h"

#include <csv.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <sstream>

namespace proctor_cmd {

namespace {

// Reads a student roster, either a plain list or a CSV file, and turns each name into a folder
// name no other student has. readRoster loads the whole file, drops a byte order mark and lets
// looksLikeCsv pick the parser. Both ways yield pairs of line number and name, so the later checks
// and messages work alike for either. For CSV, libcsv calls back into one shared CsvRows, fed in
// line order. The first bad name ends the reading, and no partial list is returned.
std::string trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values other
// than EOF, which bytes above 0x7F give where char is signed.
std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Without the .csv extension, a comma and "name" in the first line decide: "surname,name" makes
// the text CSV, "Amara Okafor" a plain list.
bool looksLikeCsv(const std::string& path, const std::string& text) {
    if (lower(path).ends_with(".csv")) return true;
    const std::string first = text.substr(0, text.find('\n'));
    return first.find(',') != std::string::npos && lower(first).find("name") != std::string::npos;
}

// The rows of a CSV text (RFC 4180, by libcsv), each with the line it starts on.
struct CsvRows {
    std::vector<std::vector<std::string>> rows;
    std::vector<int> lines;
    std::vector<std::string> row;
    int line = 1;
    int rowLine = 1;
};

void onField(void* field, size_t size, void* data) {
    auto* rows = static_cast<CsvRows*>(data);
    rows->row.emplace_back(static_cast<const char*>(field), size);
}

void onRowEnd(int, void* data) {
    auto* rows = static_cast<CsvRows*>(data);
    // A moved-from vector has no specified content, so row is cleared below before the next field
    // arrives. rows and lines grow together and share an index.
    rows->rows.push_back(std::move(rows->row));
    rows->lines.push_back(rows->rowLine);
    rows->row.clear();
}

bool readCsv(const std::string& text, CsvRows& rows, std::string& error) {
    csv_parser parser;
    if (csv_init(&parser, CSV_APPEND_NULL) != 0) {
        error = "cannot read CSV";
        return false;
    }
    // Fed a line at a time, so that a row knows where it started.
    size_t at = 0;
    bool ok = true;
    while (ok && at < text.size()) {
        // With no further newline, find gives npos, which the minimum turns into the last index,
        // so end becomes text.size(). The loop condition keeps size() - 1 from wrapping on empty
        // text.
        const size_t end = std::min(text.find('\n', at), text.size() - 1) + 1;
        if (rows.row.empty()) rows.rowLine = rows.line;
        ok = csv_parse(&parser, text.data() + at, end - at, onField, onRowEnd, &rows) == end - at;
        ++rows.line;
        at = end;
    }
    // csv_fini hands over a last record that has no newline after it.
    ok = ok && csv_fini(&parser, onField, onRowEnd, &rows) == 0;
    if (!ok)
        error = std::string("line ") + std::to_string(rows.line - 1) + ": " +
                csv_strerror(csv_error(&parser));
    csv_free(&parser);
    return ok;
}

}  // namespace

std::string folderForName(const std::string& name) {
    std::string folder;
    bool gap = false;
    for (unsigned char c : name) {
        const bool kept = c >= 0x80 || std::isalnum(c) || c == '-' || c == '_' || c == '.';
        if (!kept) {
            gap = true;
            continue;
        }
        // The underscore waits for the next kept character, so a gap at either end adds none and
        // "Li, Dev" becomes Li_Dev with just one.
        if (gap && !folder.empty()) folder += '_';
        gap = false;
        folder += static_cast<char>(c);
    }
    while (!folder.empty() && (folder.front() == '.' || folder.front() == '_')) folder.erase(0, 1);
    while (!folder.empty() && (folder.back() == '.' || folder.back() == '_')) folder.pop_back();
    return folder;
}

std::optional<std::vector<Student>> readRoster(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot read the roster";
        return std::nullopt;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    std::string text = bytes.str();
    // Left in place, the mark would stick to the first header and keep it from equalling "name".
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);

    std::vector<std::pair<int, std::string>> names;  // line, name
    if (looksLikeCsv(path, text)) {
        CsvRows rows;
        if (!readCsv(text, rows, error)) {
            error = path + ": " + error;
            return std::nullopt;
        }
        size_t column = 0;
        bool found = false;
        if (!rows.rows.empty()) {
            for (size_t c = 0; c < rows.rows[0].size() && !found; ++c) {
                if (lower(trimmed(rows.rows[0][c])) == "name") {
                    column = c;
                    found = true;
                }
            }
        }
        if (!found) {
            error = path + ":1: no column headed \"name\" (a CSV roster needs one)";
            return std::nullopt;
        }
        for (size_t r = 1; r < rows.rows.size(); ++r) {
            const std::string name =
                column < rows.rows[r].size() ? trimmed(rows.rows[r][column]) : "";
            if (!name.empty()) names.emplace_back(rows.lines[r], name);
        }
    } else {
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; std::getline(lines, line); ++number) {
            const std::string name = trimmed(line);
            if (!name.empty() && !name.starts_with("#")) names.emplace_back(number, name);
        }
    }
    if (names.empty()) {
        error = path + ": no student names in it";
        return std::nullopt;
    }
    std::vector<Student> students;
    std::map<std::string, std::pair<int, std::string>> taken;  // folder, case-blind
    for (const auto& [line, name] : names) {
        const std::string where = path + ":" + std::to_string(line) + ": ";
        Student student{name, folderForName(name)};
        if (student.folder.empty()) {
            error = where + "\"" + name + "\" has nothing a folder can be named after";
            return std::nullopt;
        }
        // Keys are in lower case, since folders differing only in case are one directory on some
        // file systems. On a clash emplace inserts nothing and at points to the earlier student's
        // entry.
        const auto [at, fresh] = taken.emplace(lower(student.folder), std::pair{line, name});
        if (!fresh) {
            error = where + "\"" + name + "\" makes the folder " + student.folder + ", as \"" +
                    at->second.second + "\" on line " + std::to_string(at->second.first) +
                    " does; give each student a name of their own";
            return std::nullopt;
        }
        students.push_back(std::move(student));
    }
    return students;
}

}  // namespace proctor_cmd
