// SPDX-License-Identifier: MIT
#include "tools/results/student_loader.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/parms.h"
#include "common/section_format.h"
#include "console/change_set.h"
#include "console/cp437.h"
#include "console/failure.h"
#include "console/files.h"
#include "reports/common/percentages.h"
#include "reports/common/results_loader.h"
#include "tools/results/engine_results_file.h"
#include "tools/results/folder_files.h"
#include "tools/results/working_directory.h"

namespace results {

namespace {

using proctor::Failure;
using proctor::InstallationParameters;

// Twenty attempts of 45 items take some 30 KB.
constexpr size_t kHistoryBytes = 1 << 20;
// A text file of a test is a few hundred bytes; one larger than this is
// read as it goes rather than held.
constexpr size_t kTextFileBytes = 1 << 20;

std::string trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::string utf8(std::string_view cp437) {
    return proctor::cp437ToUtf8(trimmed(cp437));
}

// "SECTRES.1: error 62 (input past end of file)": the file first, then the
// failure, whose own text often ends by naming the file again.
std::string describe(const std::string& file, const std::exception& failure) {
    std::string text = failure.what();
    const std::string named = ": " + file;
    if (text.size() >= named.size() &&
        text.compare(text.size() - named.size(), named.size(), named) == 0)
        text.erase(text.size() - named.size());
    return file + ": " + text;
}

class StudentReader {
  public:
    StudentReader(StudentResults& student, SectionDataCache* cache, const FolderSnapshot& ahead)
        : student_(student), cache_(cache), files_(ahead) {}

    void read() {
        try {
            parms_ = readRemembered<proctor::InstallationParameters>(
                "PARMS.TXT", 0, cache_ ? &cache_->parms : nullptr,
                [](proctor::TextReader& in) { return proctor::readInstallationParameters(in); });
        } catch (const Failure& failure) {
            problem(0, describe("PARMS.TXT", failure));
            return;
        }
        // A change of the results that a killed program left half made is
        // finished before anything is read (where the directory can be
        // written; else the files are read as they are).
        recoverHalfMadeChange();
        student_.packageTitle = utf8(parms_.packageTitle);
        readCategoryNames();
        readNextSection();
        identities_.assign(static_cast<size_t>(parms_.sectionCount) + 1, std::string());
        sectionData_.assign(static_cast<size_t>(parms_.sectionCount) + 1, std::string());
        for (int s = 1; s <= parms_.sectionCount; ++s)
            identities_[static_cast<size_t>(s)] = sectionDataIdentity(s);
        for (int s = 1; s <= parms_.sectionCount; ++s) student_.sections.push_back(readSection(s));
        student_.testIdentity = student_.packageTitle;
        for (int s = 1; s <= parms_.sectionCount; ++s)
            student_.testIdentity += "|" + identities_[static_cast<size_t>(s)];
        poolTopics();
        for (int s = 1; s <= parms_.sectionCount; ++s) readHistory(s);
        if (cache_ != nullptr && cache_->filesRead.empty()) cache_->filesRead = files_.filesRead();
    }

  private:
    // A text file of the student's read whole with one open; one named
    // with a drive or a folder, or too large to hold, is read as it goes.
    std::unique_ptr<proctor::TextReader> openText(const std::string& file) {
        if (!FolderFiles::readsItself(file)) return std::make_unique<proctor::TextReader>(file);
        std::string bytes;
        if (!files_.read(file, kTextFileBytes, bytes))
            throw Failure(proctor::err::kFileNotFound, file);
        if (bytes.size() > kTextFileBytes) return std::make_unique<proctor::TextReader>(file);
        return std::make_unique<proctor::TextReader>(file, std::move(bytes));
    }

    // A journal is looked for where the data lie; in the student's own
    // folder the listing just read says whether there is one.
    void recoverHalfMadeChange() {
        const std::string directory = parms_.dataDirectory();
        if (directory == "." && files_.listed(proctor::kJournalName) == false) return;
        try {
            proctor::recoverChanges(directory);
        } catch (const Failure&) {
            // The files themselves say what is wrong when they are read.
        }
        // Finishing the change may have made files the listing lacks.
        files_.forgetListing();
    }

    // What `parse` makes of a text file, or what it made of the same bytes
    // for the student before (`variant` the same too).
    template <typename Value, typename Parse>
    Value readRemembered(const std::string& file, int variant, Remembered<Value>* memo,
                         Parse parse) {
        if (memo == nullptr || !FolderFiles::readsItself(file)) return parse(*openText(file));
        std::string bytes;
        if (!files_.read(file, kTextFileBytes, bytes))
            throw Failure(proctor::err::kFileNotFound, file);
        if (bytes.size() > kTextFileBytes) {
            proctor::TextReader in(file);
            return parse(in);
        }
        if (memo->value && memo->variant == variant && memo->bytes == bytes) return *memo->value;
        proctor::TextReader in(file, bytes);
        Value value = parse(in);
        *memo = {std::move(bytes), variant, value};
        return value;
    }

    // A missing history is a section never saved since the engine kept
    // one; a damaged one is a problem of its section.
    void readHistory(int s) {
        const std::string file = parms_.sectionFile("ANSWERS.", s);
        std::string bytes;
        try {
            if (!files_.read(file, kHistoryBytes, bytes)) return;
        } catch (const Failure& failure) {
            problem(s, describe(file, failure));
            return;
        }
        if (bytes.size() > kHistoryBytes) {
            problem(s, file + ": larger than an attempt history can be");
            return;
        }
        try {
            student_.histories.push_back({s, file, proctor::parseAnswerHistoryText(bytes)});
        } catch (const proctor::HistoryDamaged& damage) {
            problem(s, file + ": " + damage.what());
        }
    }

    void problem(int section, std::string message) {
        student_.problems.push_back({section, proctor::cp437ToUtf8(message)});
    }

    void readCategoryNames() {
        try {
            categoryNames_ = readRemembered<std::vector<std::string>>(
                parms_.dataFile("CATNAMES"), parms_.categoryCount,
                cache_ ? &cache_->categoryNames : nullptr, [&](proctor::TextReader& in) {
                    std::vector<std::string> names;
                    for (const std::string& name : proctor::readCategoryNames(parms_, in))
                        names.push_back(utf8(name));
                    return names;
                });
        } catch (const Failure& failure) {
            problem(0, describe(parms_.dataFile("CATNAMES"), failure));
        }
        // Unnamed topics still count; they go by their number.
        for (int c = static_cast<int>(categoryNames_.size()) + 1; c <= parms_.categoryCount; ++c)
            categoryNames_.push_back("Category " + std::to_string(c));
    }

    // The section the chooser offers next: 1 to one past the last.
    void readNextSection() {
        const std::string file = parms_.dataFile("SECT.NUM");
        try {
            const std::string line = trimmed(openText(file)->readLine());
            const bool digits = !line.empty() && line.size() <= 3 &&
                                line.find_first_not_of("0123456789") == std::string::npos;
            const int next = digits ? std::stoi(line) : 0;
            if (next < 1 || next > parms_.sectionCount + 1) {
                problem(0, file + ": holds \"" + proctor::cp437ToUtf8(line) +
                               "\", not the number of a section");
                return;
            }
            nextSection_ = next;
        } catch (const Failure& failure) {
            problem(0, describe(file, failure));
        }
    }

    std::optional<proctor::SectionIndex> readIndex(int s) {
        const std::string file = parms_.sectionFile("SECTIDX.", s);
        try {
            return proctor::readSectionIndex(*openText(file));
        } catch (const Failure& failure) {
            problem(s, describe(file, failure));
            return std::nullopt;
        }
    }

    // The file as the engine writes it is read straight from its bytes;
    // any other shape, by the package's loader.
    void loadResultsFile(const std::string& file, int s, proctor::ResultsTable& table) {
        if (!FolderFiles::readsItself(file)) {
            proctor::loadSectionResults(*openText(file), s, table);
            return;
        }
        if (!files_.read(file, kTextFileBytes, scratch_))
            throw Failure(proctor::err::kFileNotFound, file);
        if (scratch_.size() > kTextFileBytes) {
            proctor::TextReader in(file);
            proctor::loadSectionResults(in, s, table);
            return;
        }
        if (readEngineResults(scratch_, s, table)) return;
        table = emptyTable();  // nothing of the straight reading stays
        proctor::TextReader in(file, scratch_);
        proctor::loadSectionResults(in, s, table);
    }

    proctor::ResultsTable emptyTable() const {
        proctor::ResultsTable table;
        table.sectionCount = parms_.sectionCount;
        table.categoryCount = parms_.categoryCount;
        return table;
    }

    // The results file read whole and making sense, or a problem.
    bool readResults(int s, proctor::ResultsTable& table) {
        const std::string file = parms_.sectionFile("SECTRES.", s);
        try {
            loadResultsFile(file, s, table);
        } catch (const Failure& failure) {
            problem(s, describe(file, failure));
            return false;
        }

        for (int c = 1; c <= parms_.categoryCount; ++c) {
            const int correct = table.correct[s][c];
            const int items = table.items[s][c];
            if (items < 0 || correct < 0 || correct > items) {
                problem(s, file + ": category " + std::to_string(c) + " records " +
                               std::to_string(correct) + " correct of " + std::to_string(items) +
                               " items");
                return false;
            }
        }
        return true;
    }

    // A section's data file's bytes folded to a number: two
    // students sit one test when their titles and these agree. A file cut
    // off at the bound, or unreadable, has "-" after its number, so that
    // what is read from it is never shared. A whole file's bytes are kept
    // for its stems, so that it is read only once.
    std::string sectionDataIdentity(int s) {
        const std::string file = parms_.sectionFile("SECTDAT.", s);
        std::string& bytes = sectionData_[static_cast<size_t>(s)];
        try {
            if (!files_.read(file, proctor::limits::kSectionBytes, bytes)) return "-";
        } catch (const Failure&) {
            bytes.clear();
            return "-";  // unreadable here; the stems say so where they are needed
        }
        // The library's string hash takes words, not bytes, at a time.
        const auto hash = [](std::string_view text) { return std::hash<std::string_view>{}(text); };
        if (bytes.size() > proctor::limits::kSectionBytes) {
            const size_t cut =
                hash(std::string_view(bytes).substr(0, proctor::limits::kSectionBytes));
            bytes.clear();  // read again from the file where needed
            return std::to_string(cut) + "-";
        }
        if (cache_ != nullptr) {
            const auto seen = cache_->last.find(s);
            if (seen != cache_->last.end() && seen->second.first == bytes)
                return seen->second.second;
        }
        std::string identity = std::to_string(hash(bytes));
        if (cache_ != nullptr) cache_->last[s] = {bytes, identity};
        return identity;
    }

    // The section is damaged: `message` names the file and the fault, and
    // nothing of the section enters any figure.
    SectionResult& damaged(SectionResult& section, std::string message) {
        problem(section.number, std::move(message));
        section.status = SectionStatus::Damaged;
        section.score.reset();
        section.figures.reset();
        section.topics.clear();
        section.missed.clear();
        return section;
    }

    // Whether the results file records a taken section. With topics, its
    // category records count the section's items; without, only its
    // missed-item list speaks: a new test and an erase fill every place
    // with 0, the engine writes only item numbers.
    bool recordsATake(int s, const proctor::ResultsTable& table) const {
        if (parms_.categoryCount > 0) return table.sectionItems[s] != 0;
        try {
            return !proctor::missedListHasEmptyPlace(parms_, s);
        } catch (const Failure&) {
            return false;  // it was read a moment ago; gone now, it records nothing
        }
    }

    SectionResult readSection(int s) {
        SectionResult section;
        section.number = s;
        section.name = utf8(parms_.sectionNames[s]);
        section.title = section.name;
        const std::optional<proctor::SectionIndex> index = readIndex(s);
        if (index) {
            section.title = utf8(index->title);
            section.items = index->itemCount;
        }

        proctor::ResultsTable table = emptyTable();
        if (!readResults(s, table)) {
            section.status = SectionStatus::Damaged;
            return section;
        }
        if (!index) section.items = table.sectionItems[s];
        if (!recordsATake(s, table)) {
            section.status = SectionStatus::NotTaken;
            return section;
        }
        if (!nextSection_) {
            section.status = SectionStatus::Damaged;
            return section;  // SECT.NUM's problem says why
        }
        if (!index) {
            section.status = SectionStatus::Damaged;
            return section;  // the index's problem says why
        }
        // The engine moves SECT.NUM past a section only when it was not
        // left early.
        section.status = s < *nextSection_ ? SectionStatus::Complete : SectionStatus::Incomplete;
        const std::string indexFile = parms_.sectionFile("SECTIDX.", s);
        const std::string resultsFile = parms_.sectionFile("SECTRES.", s);
        if (!readFigures(section, *index)) return damaged(section, figuresFault_);
        const SectionFigures& f = *section.figures;
        const std::string counts = std::to_string(f.correct) + " correct of " +
                                   std::to_string(f.attempted) + " attempted, " +
                                   std::to_string(index->itemCount) + " items";
        if (index->itemCount < 1 || index->itemCount > proctor::limits::kItems)
            return damaged(section, indexFile + ": " + std::to_string(index->itemCount) +
                                        " items (a section holds 1 to 45)");
        if (f.attempted < 0 || f.correct < 0 || f.correct > f.attempted ||
            f.attempted > index->itemCount)
            return damaged(section, indexFile + ": records " + counts);
        if (f.percent < 0 || f.percent > 100)
            return damaged(
                section, indexFile + ": records " + std::to_string(f.percent) + " percent correct");
        // Items of no topic (category 0) are in the index's counts only.
        const int topicItems = table.sectionItems[s];
        const int topicCorrect = table.sectionCorrect[s];
        if (parms_.categoryCount > 0 &&
            (topicItems > index->itemCount || topicCorrect > f.correct ||
             topicItems - topicCorrect > index->itemCount - f.correct)) {
            return damaged(section, resultsFile + ": its topics count " +
                                        std::to_string(table.sectionCorrect[s]) + " correct of " +
                                        std::to_string(table.sectionItems[s]) + " items, " +
                                        indexFile + " " + counts);
        }
        int previous = 0;
        for (int k = 1; k <= proctor::ResultsTable::kMaxMissed; ++k) {
            const int item = table.missed[s][k];
            if (item == 0) continue;  // an empty place
            if (item < 1 || item > index->itemCount || item <= previous)
                return damaged(section, resultsFile + ": missed item " + std::to_string(item) +
                                            (item < 1 || item > index->itemCount
                                                 ? " is not an item of the section"
                                                 : " is listed out of order or twice"));
            previous = item;
            section.missed.push_back({item, {}});
        }
        // Every item not right at the first try is on the list, the ones a
        // quit left unseen too.
        const int expectedMissed = index->itemCount - f.correct;
        if (static_cast<int>(section.missed.size()) != expectedMissed)
            return damaged(section, resultsFile + ": lists " +
                                        std::to_string(section.missed.size()) +
                                        " missed items where " + indexFile + " records " +
                                        std::to_string(f.correct) + " of " +
                                        std::to_string(index->itemCount) + " right");
        section.correct = f.correct;
        section.score = proctor::roundedPercent(section.correct, index->itemCount);
        if (section.status == SectionStatus::Complete) {
            for (int c = 1; c <= parms_.categoryCount; ++c) {
                const int items = table.items[s][c];
                if (items == 0) continue;
                const int correct = table.correct[s][c];
                section.topics.push_back({c, categoryNames_[static_cast<size_t>(c - 1)], items,
                                          items - correct, proctor::roundedPercent(correct, items),
                                          1});
            }
        }
        readStems(section);
        return section;
    }

    // The index keeps the time lines as written; they are numbers only here.
    bool readFigures(SectionResult& section, const proctor::SectionIndex& index) {
        SectionFigures figures;
        figures.attempted = index.previousAttempted;
        figures.correct = index.previousCorrect;
        figures.percent = index.previousPercent;
        figures.mode = utf8(index.previousMode);
        try {
            figures.minutes = proctor::numericLineValue(index.previousMinutes);
            figures.seconds = proctor::numericLineValue(index.previousSeconds);
        } catch (const Failure& failure) {
            figuresFault_ = describe(parms_.sectionFile("SECTIDX.", section.number), failure);
            return false;
        }
        section.figures = figures;
        return true;
    }

    // The question of each missed item, from the section data the engine
    // shows it from.
    void readStems(SectionResult& section) {
        if (section.missed.empty()) return;
        int last = 0;
        for (const MissedItem& item : section.missed) last = std::max(last, item.number);
        const std::string file = parms_.sectionFile("SECTDAT.", section.number);
        const std::string& identity = identities_[static_cast<size_t>(section.number)];
        const bool shared = cache_ != nullptr && identity.back() != '-';
        DecodedStems mine;
        DecodedStems& decoded = shared ? cache_->stems[identity] : mine;
        // Read again only when this student needs more items than were read
        // and the reading had not stopped before them.
        if (static_cast<int>(decoded.stems.size()) < last && !decoded.failure) {
            const std::string& bytes = sectionData_[static_cast<size_t>(section.number)];
            decoded = identity.back() != '-' ? decodeStemsOf(bytes, last) : decodeStems(file, last);
        }
        if (decoded.failure && static_cast<int>(decoded.stems.size()) < last) {
            problem(section.number, describe(file, *decoded.failure) + " (reading item " +
                                        std::to_string(decoded.stems.size() + 1) + ")");
        }
        for (MissedItem& item : section.missed) {
            if (item.number <= static_cast<int>(decoded.stems.size()))
                item.stem = decoded.stems[static_cast<size_t>(item.number - 1)];
        }
    }

    static DecodedStems decodeStems(const std::string& file, int last) {
        DecodedStems decoded;
        try {
            proctor::ByteReader reader(file);
            proctor::FileByteSource source(reader);
            decodeFrom(source, last, decoded);
        } catch (const Failure& failure) {
            decoded.failure = failure;
        }
        return decoded;
    }

    // The stems from a whole file's bytes, read already.
    static DecodedStems decodeStemsOf(const std::string& bytes, int last) {
        DecodedStems decoded;
        try {
            proctor::MemoryByteSource source(bytes);
            decodeFrom(source, last, decoded);
        } catch (const Failure& failure) {
            decoded.failure = failure;
        }
        return decoded;
    }

    static void decodeFrom(proctor::ByteSource& source, int last, DecodedStems& decoded) {
        proctor::SectionBudget budget;
        const std::vector<std::string> phrases = proctor::readPhraseTable(source, budget);
        while (static_cast<int>(decoded.stems.size()) < last)
            decoded.stems.push_back(question(proctor::readItemRecord(source, phrases, budget)));
    }

    static std::string question(const proctor::ItemRecord& item) {
        std::vector<std::string> lines;
        for (const std::string& line : item.stem) {
            if (line == proctor::kStemEnd) break;
            lines.push_back(proctor::cp437ToUtf8(line));
        }
        return questionSentence(lines);
    }

    void poolTopics() {
        for (const SectionResult& section : student_.sections) {
            for (const TopicResult& topic : section.topics) {
                auto sum = std::find_if(
                    student_.topics.begin(), student_.topics.end(),
                    [&](const TopicResult& t) { return t.category == topic.category; });
                if (sum == student_.topics.end()) {
                    student_.topics.push_back({topic.category, topic.name, 0, 0, 0, 1});
                    sum = student_.topics.end() - 1;
                }
                sum->items += topic.items;
                sum->missed += topic.missed;
            }
        }
        std::sort(
            student_.topics.begin(), student_.topics.end(),
            [](const TopicResult& a, const TopicResult& b) { return a.category < b.category; });
        for (TopicResult& topic : student_.topics)
            topic.percentCorrect = proctor::roundedPercent(topic.items - topic.missed, topic.items);
    }

    StudentResults& student_;
    SectionDataCache* cache_;
    std::vector<std::string> identities_;   // of each section's data file
    std::vector<std::string> sectionData_;  // its bytes, when read whole
    FolderFiles files_;
    InstallationParameters parms_;
    std::vector<std::string> categoryNames_;
    std::optional<int> nextSection_;  // none when SECT.NUM makes no sense
    std::string figuresFault_;
    std::string scratch_;  // a file's bytes while they are read
};

}  // namespace

StudentResults loadStudent(const std::string& directory, const std::string& name,
                           SectionDataCache* cache, int startDirectory,
                           const FolderSnapshot& ahead) {
    StudentResults student;
    student.name = name;
    student.directory = directory;
    try {
        std::optional<WorkingDirectory> inside;
        if (startDirectory < 0) {
            inside.emplace(directory);
        } else {
            inside.emplace(directory, startDirectory);
        }
        StudentReader(student, cache, ahead).read();
    } catch (const std::exception& error) {
        // The directory cannot be entered, or a failure no reader above
        // expected: either way the student's report says so.
        student.problems.push_back({0, error.what()});
    }
    return student;
}

}  // namespace results
