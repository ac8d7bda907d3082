// SPDX-License-Identifier: MIT
#include "tools/itembank/source/phrase_table.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <deque>
#include <set>
#include <string_view>
#include <unordered_map>

#include "common/section_format.h"

namespace itembank {

namespace {

constexpr int kSlots = proctor::packed::kReferablePhrases;
// Bytes an entry costs in the table: its lead byte, its text, its LF.
constexpr int kEntryOverhead = 2;
// How many of the best estimates are measured exactly each round.
constexpr size_t kMeasured = 24;

bool isCode(unsigned char c) {
    return c >= proctor::packed::kSpaceRun;
}

// A line while phrases are being chosen: its bytes, where an LF (which no
// line holds) stands for a stretch that an entry chosen already covers.
constexpr char kCovered = '\n';

// Candidate entries of a run and how often each occurs: words, a word with
// its following space, two words, and runs of one box character.
template <typename Add>
void countCandidates(std::string_view run, int sign, Add&& add) {
    struct Word {
        size_t start, end;
    };
    std::vector<Word> words;
    for (size_t i = 0; i < run.size();) {
        if (run[i] == ' ') {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < run.size() && run[end] != ' ') ++end;
        words.push_back({i, end});
        i = end;
    }
    const auto singleSpaceAfter = [&](size_t end) {
        return end < run.size() && run[end] == ' ' &&
               (end + 1 >= run.size() || run[end + 1] != ' ');
    };
    for (size_t w = 0; w < words.size(); ++w) {
        const auto [start, end] = words[w];
        if (end - start >= 2) add(run.substr(start, end - start), sign);
        if (singleSpaceAfter(end)) {
            add(run.substr(start, end + 1 - start), sign);
            if (w + 1 < words.size() && words[w + 1].start == end + 1) {
                const size_t last = words[w + 1].end;
                add(run.substr(start, last - start), sign);
                if (singleSpaceAfter(last)) add(run.substr(start, last + 1 - start), sign);
            }
        }
        if (w + 2 < words.size() && singleSpaceAfter(end) && words[w + 1].start == end + 1 &&
            singleSpaceAfter(words[w + 1].end) && words[w + 2].start == words[w + 1].end + 1) {
            add(run.substr(start, words[w + 2].end - start), sign);
            if (singleSpaceAfter(words[w + 2].end)) {
                add(run.substr(start, words[w + 2].end + 1 - start), sign);
            }
        }
        if (start > 0 && run[start - 1] == ' ') add(run.substr(start - 1, end - start + 1), sign);
        // Letters without the punctuation around them: "passage" of "passage,".
        size_t a = start, b = end;
        while (a < b && !std::isalnum(static_cast<unsigned char>(run[a]))) ++a;
        while (b > a && !std::isalnum(static_cast<unsigned char>(run[b - 1]))) --b;
        if (b - a >= 3 && (a != start || b != end)) add(run.substr(a, b - a), sign);
        // Box rules of any width share their pieces.
        for (size_t i = start; i < end;) {
            size_t j = i;
            while (j < end && run[j] == run[i]) ++j;
            if (isCode(static_cast<unsigned char>(run[i]))) {
                // Views of the run itself: the same character k times.
                for (size_t k = 2; k <= j - i; k *= 2) {
                    add(run.substr(i, k), sign * static_cast<int>((j - i) / k));
                }
            }
            i = j;
        }
    }
}

int savings(std::string_view entry, int count) {
    return count * (static_cast<int>(entry.size()) - 1) -
           (static_cast<int>(entry.size()) + kEntryOverhead);
}

// Where `entry` next occurs in `text` from `from` on (glibc's memmem is
// several times quicker than a string's own search here).
size_t findFrom(std::string_view text, std::string_view entry, size_t from = 0) {
    if (from > text.size()) return std::string_view::npos;
    const void* at = memmem(text.data() + from, text.size() - from, entry.data(), entry.size());
    return at ? static_cast<size_t>(static_cast<const char*>(at) - text.data())
              : std::string_view::npos;
}

// Occurrences of `entry` in the uncovered bytes of `line`, leftmost first,
// without overlap.
int occurrences(std::string_view line, std::string_view entry) {
    int count = 0;
    for (size_t at = findFrom(line, entry); at != std::string_view::npos;
         at = findFrom(line, entry, at + entry.size())) {
        ++count;
    }
    return count;
}

// The choice in progress. Nothing is recounted from scratch after an entry
// is taken: the estimates of the lines it changed are taken back and
// counted anew, and an exact count is brought up to date in those lines
// alone. The table is the one a full recount each round would choose.
class PhraseChoice {
  public:
    explicit PhraseChoice(const std::vector<std::string>& lines) {
        corpus_ = lines;
        join();
        // The first count straight into the totals: nothing to cancel yet.
        for (const std::string& line : corpus_) {
            forEachRun(line, [&](std::string_view run) {
                countRun(run, 1);
                for (const auto& [entry, times] : pending_) estimates_[std::string(entry)] += times;
                pending_.clear();
            });
        }
        for (const auto& [entry, count] : estimates_) {
            if (savings(entry, count) > 0) ranking_.insert({-savings(entry, count), entry});
        }
    }

    std::optional<std::vector<std::string>> choose() {
        std::vector<std::string> chosen;
        while (static_cast<int>(chosen.size() + uncoveredCodes().size()) < kSlots) {
            // The best estimates, measured exactly; ties by text, so the
            // table never depends on hashing.
            std::vector<std::string> measured;
            for (auto it = ranking_.begin(); it != ranking_.end() && measured.size() < kMeasured;
                 ++it) {
                measured.emplace_back(it->second);
            }
            const bool moreRanked = ranking_.size() > measured.size();
            std::string best;
            int bestGain = 0;
            for (const std::string& entry : measured) {
                const int gain = savings(entry, exactCount(entry));
                if (gain <= 0) refuse(entry);
                if (gain > bestGain) {
                    best = entry;
                    bestGain = gain;
                }
            }
            const bool taken = bestGain > 0;
            if (taken) {
                take(best);
                chosen.push_back(best);
            }
            if (!taken && moreRanked) continue;
            if (!taken) break;
        }
        const std::vector<int> left = uncoveredCodes();
        if (chosen.size() + left.size() > static_cast<size_t>(kSlots)) return std::nullopt;
        for (int code : left) chosen.emplace_back(1, static_cast<char>(code));
        return chosen;
    }

  private:
    struct Exact {
        int total = 0;
        size_t epoch = 0;                             // the substitutions it has seen
        std::vector<std::pair<size_t, int>> perLine;  // by line, where it occurs
    };

    // The estimates of an uncovered run, added or taken back. The text
    // must stay where it is until they are applied.
    void countRun(std::string_view run, int sign) {
        countCandidates(run, sign,
                        [&](std::string_view entry, int times) { pending_[entry] += times; });
        for (char c : run) {
            if (isCode(static_cast<unsigned char>(c)))
                codeCounts_[static_cast<unsigned char>(c)] += sign;
        }
    }

    template <typename Each>
    static void forEachRun(std::string_view line, Each&& each) {
        for (size_t start = 0; start < line.size();) {
            size_t end = line.find(kCovered, start);
            if (end == std::string_view::npos) end = line.size();
            if (end > start) each(line.substr(start, end - start));
            start = end + 1;
        }
    }

    // Moves the pending changes of the estimates into the ranking, summed
    // by text first: what a change took back and added again costs nothing.
    void applyEstimates() {
        for (const auto& [entry, change] : pending_) {
            if (change == 0) continue;
            auto [it, fresh] = estimates_.try_emplace(std::string(entry), 0);
            const int before = it->second;
            it->second += change;
            if (refused_.count(it->first)) continue;
            const std::string_view key = it->first;
            if (!fresh && savings(key, before) > 0) ranking_.erase({-savings(key, before), key});
            if (savings(key, it->second) > 0) ranking_.insert({-savings(key, it->second), key});
        }
        pending_.clear();
        replaced_.clear();
    }

    void refuse(const std::string& entry) {
        refused_.insert(entry);
        const auto it = estimates_.find(entry);
        if (it != estimates_.end()) ranking_.erase({-savings(it->first, it->second), it->first});
    }

    int exactCount(const std::string& entry) {
        auto [it, fresh] = exact_.try_emplace(entry);
        Exact& exact = it->second;
        if (fresh) {
            // One search through all the text: the lines are joined by
            // marks that no entry holds, so no occurrence spans two.
            forEachOccurrence(entry, [&](size_t line) {
                if (exact.perLine.empty() || exact.perLine.back().first != line)
                    exact.perLine.emplace_back(line, 0);
                ++exact.perLine.back().second;
                ++exact.total;
            });
        } else {
            // A line's count only falls as entries cover more of it.
            const auto recount = [&](size_t line) {
                auto at = std::lower_bound(exact.perLine.begin(), exact.perLine.end(),
                                           std::pair<size_t, int>(line, 0));
                if (at == exact.perLine.end() || at->first != line) return;
                const int now = occurrences(corpus_[line], entry);
                exact.total += now - at->second;
                at->second = now;
            };
            ++stamp_;
            for (size_t epoch = exact.epoch; epoch < changed_.size(); ++epoch) {
                for (size_t line : changed_[epoch]) {
                    if (seen_[line] == stamp_) continue;
                    seen_[line] = stamp_;
                    recount(line);
                }
            }
        }
        exact.epoch = changed_.size();
        return exact.total;
    }

    // Covers every occurrence of `entry`. Only the runs that hold one
    // change their estimates.
    void take(const std::string& entry) {
        std::vector<size_t> holding;
        forEachOccurrence(entry, [&](size_t line) {
            if (holding.empty() || holding.back() != line) holding.push_back(line);
        });
        std::vector<size_t> changed;
        for (size_t i : holding) {
            replaced_.push_back(std::move(corpus_[i]));
            const std::string_view old = replaced_.back();
            std::string& line = corpus_[i];
            line.clear();
            line.reserve(old.size());                          // the views below must not move
            std::vector<std::pair<size_t, size_t>> rewritten;  // in the new line
            size_t copied = 0;
            forEachRun(old, [&](std::string_view run) {
                if (findFrom(run, entry) == std::string_view::npos) return;
                const size_t at = static_cast<size_t>(run.data() - old.data());
                line.append(old.substr(copied, at - copied));
                countRun(run, -1);
                const size_t start = line.size();
                size_t from = 0;
                for (size_t m = findFrom(run, entry); m != std::string_view::npos;
                     m = findFrom(run, entry, from)) {
                    line.append(run.substr(from, m - from));
                    line += kCovered;
                    from = m + entry.size();
                }
                line.append(run.substr(from));
                rewritten.emplace_back(start, line.size());
                copied = at + run.size();
            });
            line.append(old.substr(copied));
            for (const auto& [start, end] : rewritten) {
                forEachRun(std::string_view(line).substr(start, end - start),
                           [&](std::string_view piece) { countRun(piece, 1); });
            }
            changed.push_back(i);
        }
        applyEstimates();
        changed_.push_back(std::move(changed));
        seen_.resize(corpus_.size(), 0);
        join();
    }

    void join() {
        joined_.clear();
        lineStarts_.clear();
        for (const std::string& line : corpus_) {
            lineStarts_.push_back(joined_.size());
            joined_ += line;
            joined_ += kCovered;
        }
        lineStarts_.push_back(joined_.size() + 1);
    }

    // The line of each occurrence of `entry` in the uncovered text, leftmost
    // first, without overlap, in line order.
    template <typename Each>
    void forEachOccurrence(std::string_view entry, Each&& each) const {
        size_t line = 0;
        for (size_t at = findFrom(joined_, entry); at != std::string_view::npos;
             at = findFrom(joined_, entry, at + entry.size())) {
            while (lineStarts_[line + 1] <= at) ++line;
            each(line);
        }
    }

    std::vector<int> uncoveredCodes() const {
        std::vector<int> codes;
        for (int c = 0; c < 256; ++c) {
            if (codeCounts_[c] > 0) codes.push_back(c);
        }
        return codes;
    }

    std::vector<std::string> corpus_;
    std::string joined_;              // the lines, each ended by a mark
    std::vector<size_t> lineStarts_;  // where each begins in it, and past the end
    std::unordered_map<std::string_view, int> pending_;
    std::deque<std::string> replaced_;  // the lines the pending changes view
    std::unordered_map<std::string, int> estimates_;
    std::set<std::pair<int, std::string_view>> ranking_;
    std::set<std::string> refused_;
    std::unordered_map<std::string, Exact> exact_;
    std::vector<std::vector<size_t>> changed_;  // the lines each substitution changed
    std::vector<size_t> seen_;
    size_t stamp_ = 0;
    std::array<int, 256> codeCounts_{};
};

}  // namespace

std::optional<std::vector<std::string>> choosePhrases(const std::vector<std::string>& lines) {
    return PhraseChoice(lines).choose();
}

}  // namespace itembank
