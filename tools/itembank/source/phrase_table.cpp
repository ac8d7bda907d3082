// SPDX-License-Identifier: MIT
#include "tools/itembank/source/phrase_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cstring>
#include <set>
#include <span>
#include <string_view>

#include "common/section_format.h"
#include "tools/itembank/source/text_ids.h"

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
struct Word {
    size_t start, end;
};

// `words` is room kept between runs.
template <typename Add>
void countCandidates(std::string_view run, int sign, std::vector<Word>& words, Add&& add) {
    words.clear();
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

// Where `entry` next occurs in `text` from `from` on, found by its first
// byte that is not a space: a search by a leading space would stop at every
// word of a line.
size_t findShort(std::string_view text, std::string_view entry, size_t from) {
    if (entry.empty()) return from;
    if (text.size() - from < entry.size()) return std::string_view::npos;
    size_t anchor = 0;
    while (anchor + 1 < entry.size() && entry[anchor] == ' ') ++anchor;
    const char* const begin = text.data();
    const char* at = begin + from + anchor;
    // One past the last place the anchor can stand.
    const char* const end = begin + text.size() - entry.size() + anchor + 1;
    while (at < end) {
        at =
            static_cast<const char*>(std::memchr(at, entry[anchor], static_cast<size_t>(end - at)));
        if (at == nullptr) return std::string_view::npos;
        const char* const start = at - anchor;
        if (std::memcmp(start, entry.data(), entry.size()) == 0)
            return static_cast<size_t>(start - begin);
        ++at;
    }
    return std::string_view::npos;
}

// Where `entry` next occurs in `text` from `from` on: glibc's memmem is
// quicker through a long line, but costs more to set up than a short
// line's whole search.
size_t findFrom(std::string_view text, std::string_view entry, size_t from = 0) {
    if (from > text.size()) return std::string_view::npos;
    constexpr size_t kLongText = 512;
    if (text.size() - from < kLongText) return findShort(text, entry, from);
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
//
// The lines sit end to end in one text, each ended by a mark, and a taken
// entry is covered in place, a mark for each of its bytes: runs and
// occurrences are what they would be with one mark a stretch, and every
// candidate keeps the bytes it had in the lines as given, where its id
// views it.
class PhraseChoice {
  public:
    explicit PhraseChoice(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) {
            lineStarts_.push_back(joined_.size());
            joined_ += line;
            joined_ += kCovered;
        }
        lineStarts_.push_back(joined_.size());
        given_ = joined_;
        seen_.assign(lines.size(), 0);
        lastChange_.assign(lines.size(), 0);
        indexPairs();
        // The first count straight into the totals: nothing to cancel yet.
        for (size_t i = 0; i < lines.size(); ++i) {
            forEachRun(line(i), [&](std::string_view run) { countRun(run, 1); });
        }
        for (const uint32_t id : touched_) {
            estimates_[id] += pending_[id];
            pending_[id] = 0;
            inPending_[id] = false;
        }
        touched_.clear();
        for (uint32_t id = 0; id < ids_.size(); ++id) {
            const int gain = savings(ids_.text(id), estimates_[id]);
            if (gain > 0) ranking_.insert({-gain, ids_.text(id), id});
        }
    }

    std::optional<std::vector<std::string>> choose() {
        std::vector<std::string> chosen;
        std::vector<uint32_t> measured;
        while (static_cast<int>(chosen.size() + uncoveredCodes().size()) < kSlots) {
            // The best estimates, measured exactly; ties by text, so the
            // table never depends on hashing.
            measured.clear();
            for (auto it = ranking_.begin(); it != ranking_.end() && measured.size() < kMeasured;
                 ++it) {
                measured.push_back(it->id);
            }
            const bool moreRanked = ranking_.size() > measured.size();
            uint32_t best = 0;
            int bestGain = 0;
            for (const uint32_t id : measured) {
                const int gain = savings(ids_.text(id), exactCount(id));
                if (gain <= 0) refuse(id);
                if (gain > bestGain) {
                    best = id;
                    bestGain = gain;
                }
            }
            const bool taken = bestGain > 0;
            if (taken) {
                take(ids_.text(best));
                chosen.emplace_back(ids_.text(best));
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
    struct Ranked {
        int negativeGain;
        std::string_view text;
        uint32_t id;  // the text's own: never decides the order
        bool operator<(const Ranked& other) const {
            if (negativeGain != other.negativeGain) return negativeGain < other.negativeGain;
            return text < other.text;
        }
    };

    struct Exact {
        bool known = false;
        int total = 0;
        size_t epoch = 0;                             // the substitutions it has seen
        std::vector<std::pair<size_t, int>> perLine;  // by line, where it occurs
    };

    std::string_view line(size_t i) const {
        return std::string_view(joined_).substr(lineStarts_[i],
                                                lineStarts_[i + 1] - lineStarts_[i] - 1);
    }

    // The estimates of an uncovered run, added or taken back as pending
    // changes.
    void countRun(std::string_view run, int sign) {
        countCandidates(run, sign, words_, [&](std::string_view entry, int times) {
            addPending(static_cast<size_t>(entry.data() - joined_.data()), entry.size(), times);
        });
        for (char c : run) {
            if (isCode(static_cast<unsigned char>(c)))
                codeCounts_[static_cast<unsigned char>(c)] += sign;
        }
    }

    // A change to the estimate of the candidate at `at` in the text, viewed
    // where the same bytes stand in the lines as given: a view that stays.
    void addPending(size_t at, size_t size, int times) {
        const uint32_t id = ids_.idOf(std::string_view(given_).substr(at, size));
        if (id >= pending_.size()) {
            const size_t room = std::max<size_t>(id + 1, 2 * pending_.size());
            pending_.resize(room, 0);
            estimates_.resize(room, 0);
            refused_.resize(room, false);
            inPending_.resize(room, false);
        }
        if (!inPending_[id]) {
            inPending_[id] = true;
            touched_.push_back(id);
        }
        pending_[id] += times;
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

    // Moves the pending changes of the estimates into the ranking: what a
    // change took back and added again costs nothing.
    void applyEstimates() {
        for (const uint32_t id : touched_) {
            const int change = pending_[id];
            pending_[id] = 0;
            inPending_[id] = false;
            if (change == 0) continue;
            const int before = estimates_[id];
            estimates_[id] += change;
            if (refused_[id]) continue;
            const std::string_view key = ids_.text(id);
            if (savings(key, before) > 0) ranking_.erase({-savings(key, before), key, id});
            if (savings(key, estimates_[id]) > 0)
                ranking_.insert({-savings(key, estimates_[id]), key, id});
        }
        touched_.clear();
    }

    void refuse(uint32_t id) {
        refused_[id] = true;
        const std::string_view key = ids_.text(id);
        ranking_.erase({-savings(key, estimates_[id]), key, id});
    }

    int exactCount(uint32_t id) {
        if (id >= exact_.size()) exact_.resize(ids_.size());
        Exact& exact = exact_[id];
        const std::string_view entry = ids_.text(id);
        if (!exact.known) {
            exact.known = true;
            // Only the lines that held the entry's rarest pair of bytes as
            // given can hold it now: covering only takes bytes away.
            for (const uint32_t i : linesWith(rarestPair(entry))) {
                const int count = occurrences(line(i), entry);
                if (count == 0) continue;
                exact.perLine.emplace_back(i, count);
                exact.total += count;
            }
        } else {
            // A line's count only falls as entries cover more of it: the
            // lines changed since it was counted are counted again, found
            // whichever way is quicker: a look at each line it occurs in, or
            // a search among those for each line changed.
            size_t changedSince = 0;
            for (size_t epoch = exact.epoch; epoch < changed_.size(); ++epoch)
                changedSince += changed_[epoch].size();
            const size_t held = exact.perLine.size();
            if (changedSince * (static_cast<size_t>(std::bit_width(held)) + 2) > held) {
                for (auto& [i, count] : exact.perLine) {
                    if (lastChange_[i] < exact.epoch + 1) continue;
                    const int now = occurrences(line(i), entry);
                    exact.total += now - count;
                    count = now;
                }
            } else {
                const auto recount = [&](size_t i) {
                    auto at = std::lower_bound(exact.perLine.begin(), exact.perLine.end(),
                                               std::pair<size_t, int>(i, 0));
                    if (at == exact.perLine.end() || at->first != i) return;
                    const int now = occurrences(line(i), entry);
                    exact.total += now - at->second;
                    at->second = now;
                };
                ++stamp_;
                for (size_t epoch = exact.epoch; epoch < changed_.size(); ++epoch) {
                    for (size_t i : changed_[epoch]) {
                        if (seen_[i] == stamp_) continue;
                        seen_[i] = stamp_;
                        recount(i);
                    }
                }
            }
        }
        exact.epoch = changed_.size();
        return exact.total;
    }

    static uint32_t pairAt(std::string_view text, size_t i) {
        return static_cast<uint32_t>(static_cast<unsigned char>(text[i])) << 8 |
               static_cast<unsigned char>(text[i + 1]);
    }

    // Every candidate is two bytes long at least.
    uint32_t rarestPair(std::string_view entry) const {
        uint32_t best = pairAt(entry, 0);
        for (size_t i = 1; i + 1 < entry.size(); ++i) {
            const uint32_t pair = pairAt(entry, i);
            if (pairStarts_[pair + 1] - pairStarts_[pair] <
                pairStarts_[best + 1] - pairStarts_[best])
                best = pair;
        }
        return best;
    }

    std::span<const uint32_t> linesWith(uint32_t pair) const {
        return std::span<const uint32_t>(pairLines_)
            .subspan(pairStarts_[pair], pairStarts_[pair + 1] - pairStarts_[pair]);
    }

    // For each pair of bytes, the lines as given that hold it, in order:
    // counted, summed to where each pair's lines end, then filled back from
    // there with the lines in reverse, so that each pair's mark is left
    // where its lines begin.
    void indexPairs() {
        constexpr size_t kPairs = 1 << 16;
        // Marks a line's pairs seen; the filling pass sets the high bit, so
        // that it needs no fresh array.
        constexpr uint32_t kFilling = 1u << 31;
        const auto lines = static_cast<uint32_t>(lineStarts_.size() - 1);
        std::vector<uint32_t> last(kPairs, UINT32_MAX);
        pairStarts_.assign(kPairs + 1, 0);
        for (uint32_t i = 0; i < lines; ++i) {
            const std::string_view text = line(i);
            for (size_t k = 0; k + 1 < text.size(); ++k) {
                const uint32_t pair = pairAt(text, k);
                if (last[pair] == i) continue;
                last[pair] = i;
                ++pairStarts_[pair];
            }
        }
        for (size_t p = 1; p < kPairs; ++p) pairStarts_[p] += pairStarts_[p - 1];
        pairStarts_[kPairs] = pairStarts_[kPairs - 1];
        pairLines_.resize(pairStarts_[kPairs]);
        for (uint32_t i = lines; i-- > 0;) {
            const std::string_view text = line(i);
            for (size_t k = 0; k + 1 < text.size(); ++k) {
                const uint32_t pair = pairAt(text, k);
                if (last[pair] == (i | kFilling)) continue;
                last[pair] = i | kFilling;
                pairLines_[--pairStarts_[pair]] = i;
            }
        }
    }

    // Covers every occurrence of `entry`. Only the runs that hold one
    // change their estimates.
    void take(std::string_view entry) {
        std::vector<size_t> holding;
        for (const uint32_t i : linesWith(rarestPair(entry))) {
            if (findFrom(line(i), entry) != std::string_view::npos) holding.push_back(i);
        }
        for (size_t i : holding) {
            rewritten_.clear();
            forEachRun(line(i), [&](std::string_view run) {
                if (findFrom(run, entry) == std::string_view::npos) return;
                const size_t at = static_cast<size_t>(run.data() - joined_.data());
                rewritten_.emplace_back(at, run.size());
            });
            for (const auto& [at, size] : rewritten_) {
                const std::string_view run = std::string_view(joined_).substr(at, size);
                before_.clear();
                listCandidates(run, before_);
                for (size_t m = findFrom(run, entry); m != std::string_view::npos;
                     m = findFrom(run, entry, m + entry.size())) {
                    for (size_t k = 0; k < entry.size(); ++k) {
                        const auto c = static_cast<unsigned char>(joined_[at + m + k]);
                        if (isCode(c)) --codeCounts_[c];
                    }
                    std::memset(joined_.data() + at + m, kCovered, entry.size());
                }
                after_.clear();
                forEachRun(std::string_view(joined_).substr(at, size),
                           [&](std::string_view piece) { listCandidates(piece, after_); });
                countChange();
            }
        }
        applyEstimates();
        for (size_t i : holding) lastChange_[i] = changed_.size() + 1;
        changed_.push_back(std::move(holding));
    }

    // A candidate where it stands in the text, and how often it counts there.
    struct Placed {
        size_t at;
        size_t size;
        int times;
        auto operator<=>(const Placed&) const = default;
    };

    void listCandidates(std::string_view run, std::vector<Placed>& list) {
        countCandidates(run, 1, words_, [&](std::string_view entry, int times) {
            list.push_back(
                {static_cast<size_t>(entry.data() - joined_.data()), entry.size(), times});
        });
    }

    // The estimates a run's covering changes: the candidates before it taken
    // back, those after it added. Most stand where they stood, away from the
    // covered stretches, and cancel out unhashed.
    void countChange() {
        // Listed word by word, both lists open and close alike away from
        // the covered stretches.
        size_t first = 0;
        while (first < before_.size() && first < after_.size() && before_[first] == after_[first])
            ++first;
        size_t beforeEnd = before_.size(), afterEnd = after_.size();
        while (beforeEnd > first && afterEnd > first &&
               before_[beforeEnd - 1] == after_[afterEnd - 1]) {
            --beforeEnd;
            --afterEnd;
        }
        std::sort(before_.begin() + static_cast<std::ptrdiff_t>(first),
                  before_.begin() + static_cast<std::ptrdiff_t>(beforeEnd));
        std::sort(after_.begin() + static_cast<std::ptrdiff_t>(first),
                  after_.begin() + static_cast<std::ptrdiff_t>(afterEnd));
        size_t b = first, a = first;
        while (b < beforeEnd || a < afterEnd) {
            if (a == afterEnd || (b < beforeEnd && before_[b] < after_[a])) {
                addPending(before_[b].at, before_[b].size, -before_[b].times);
                ++b;
            } else if (b == beforeEnd || after_[a] < before_[b]) {
                addPending(after_[a].at, after_[a].size, after_[a].times);
                ++a;
            } else {
                ++a;
                ++b;
            }
        }
    }

    std::vector<int> uncoveredCodes() const {
        std::vector<int> codes;
        for (int c = 0; c < 256; ++c) {
            if (codeCounts_[c] > 0) codes.push_back(c);
        }
        return codes;
    }

    std::string joined_;              // the lines, each ended by a mark, entries covered
    std::string given_;               // the same before anything was covered
    std::vector<size_t> lineStarts_;  // where each begins in it, and past the end
    TextIds ids_;                     // the candidates, viewing `given_`
    std::vector<int> pending_;        // by id, changes not yet in the ranking
    std::vector<uint8_t> inPending_;
    std::vector<uint32_t> touched_;  // the ids with a pending change
    std::vector<int> estimates_;
    std::vector<uint8_t> refused_;
    std::set<Ranked> ranking_;
    std::vector<Exact> exact_;
    std::vector<std::vector<size_t>> changed_;  // the lines each substitution changed
    std::vector<size_t> seen_;
    std::vector<size_t> lastChange_;  // by line: 1 + the substitution that last changed it, or 0
    std::vector<uint32_t> pairStarts_, pairLines_;
    size_t stamp_ = 0;
    std::vector<Word> words_;
    std::vector<std::pair<size_t, size_t>> rewritten_;  // runs of a line: where, how long
    std::vector<Placed> before_, after_;
    std::array<int, 256> codeCounts_{};
};

}  // namespace

std::optional<std::vector<std::string>> choosePhrases(const std::vector<std::string>& lines) {
    return PhraseChoice(lines).choose();
}

}  // namespace itembank
