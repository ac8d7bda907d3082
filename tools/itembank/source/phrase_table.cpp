#include "tools/itembank/source/phrase_table.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <string_view>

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

// A line while phrases are being chosen: a byte, or a reference to an
// entry chosen already (-1 - index).
using Tokens = std::vector<int>;

// The maximal runs of bytes not yet covered by an entry.
std::vector<std::string> literalRuns(const std::vector<Tokens>& corpus) {
    std::vector<std::string> runs;
    std::string run;
    for (const Tokens& line : corpus) {
        for (size_t i = 0; i <= line.size(); ++i) {
            if (i < line.size() && line[i] >= 0) {
                run += static_cast<char>(line[i]);
            } else if (!run.empty()) {
                runs.push_back(std::move(run));
                run.clear();
            }
        }
    }
    return runs;
}

// How often each candidate occurs. The occurrences are gathered in one
// vector, kept from round to round, and summed by text once all are in,
// rather than a hash node per candidate made and freed every round.
class Counts {
  public:
    void add(std::string_view entry, int times = 1) { found_.emplace_back(entry, times); }
    void clear() { found_.clear(); }
    // Each candidate once with its total, in text order.
    const std::vector<std::pair<std::string_view, int>>& summed() {
        std::sort(found_.begin(), found_.end());
        size_t out = 0;
        for (size_t i = 0; i < found_.size(); ++i) {
            if (out > 0 && found_[out - 1].first == found_[i].first) {
                found_[out - 1].second += found_[i].second;
            } else {
                found_[out++] = found_[i];
            }
        }
        found_.resize(out);
        return found_;
    }

  private:
    std::vector<std::pair<std::string_view, int>> found_;
};

// Candidate entries of a run and how often each occurs: words, a word with
// its following space, two words, and runs of one box character.
void countCandidates(std::string_view run, Counts& counts) {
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
        if (end - start >= 2) counts.add(run.substr(start, end - start));
        if (singleSpaceAfter(end)) {
            counts.add(run.substr(start, end + 1 - start));
            if (w + 1 < words.size() && words[w + 1].start == end + 1) {
                const size_t last = words[w + 1].end;
                counts.add(run.substr(start, last - start));
                if (singleSpaceAfter(last)) counts.add(run.substr(start, last + 1 - start));
            }
        }
        if (w + 2 < words.size() && singleSpaceAfter(end) && words[w + 1].start == end + 1 &&
            singleSpaceAfter(words[w + 1].end) && words[w + 2].start == words[w + 1].end + 1) {
            counts.add(run.substr(start, words[w + 2].end - start));
            if (singleSpaceAfter(words[w + 2].end)) {
                counts.add(run.substr(start, words[w + 2].end + 1 - start));
            }
        }
        if (start > 0 && run[start - 1] == ' ') counts.add(run.substr(start - 1, end - start + 1));
        // Letters without the punctuation around them: "passage" of "passage,".
        size_t a = start, b = end;
        while (a < b && !std::isalnum(static_cast<unsigned char>(run[a]))) ++a;
        while (b > a && !std::isalnum(static_cast<unsigned char>(run[b - 1]))) --b;
        if (b - a >= 3 && (a != start || b != end)) counts.add(run.substr(a, b - a));
        // Box rules of any width share their pieces.
        for (size_t i = start; i < end;) {
            size_t j = i;
            while (j < end && run[j] == run[i]) ++j;
            if (isCode(static_cast<unsigned char>(run[i]))) {
                // Views of the run itself: the same character k times.
                for (size_t k = 2; k <= j - i; k *= 2) {
                    counts.add(run.substr(i, k), static_cast<int>((j - i) / k));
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

// Occurrences of `entry` in the uncovered bytes, leftmost first, without
// overlap; replaces them by `reference` when `replace` is set.
int substitute(std::vector<Tokens>& corpus, const std::string& entry, int reference, bool replace) {
    const auto matchesAt = [&](const Tokens& line, size_t i) {
        if (i + entry.size() > line.size()) return false;
        for (size_t k = 0; k < entry.size(); ++k) {
            if (line[i + k] != static_cast<unsigned char>(entry[k])) return false;
        }
        return true;
    };
    int count = 0;
    for (Tokens& line : corpus) {
        // Rewritten in place: a reference is never longer than its entry.
        size_t write = 0;
        for (size_t i = 0; i < line.size();) {
            if (matchesAt(line, i)) {
                ++count;
                if (replace) line[write++] = reference;
                i += entry.size();
            } else {
                if (replace) line[write++] = line[i];
                ++i;
            }
        }
        if (replace) line.resize(write);
    }
    return count;
}

std::set<int> uncoveredCodes(const std::vector<Tokens>& corpus) {
    std::set<int> codes;
    for (const Tokens& line : corpus) {
        for (int t : line) {
            if (t >= 0 && isCode(static_cast<unsigned char>(t))) codes.insert(t);
        }
    }
    return codes;
}

}  // namespace

std::optional<std::vector<std::string>> choosePhrases(const std::vector<std::string>& lines) {
    std::vector<Tokens> corpus;
    corpus.reserve(lines.size());
    for (const std::string& line : lines) {
        Tokens tokens;
        for (char c : line) tokens.push_back(static_cast<unsigned char>(c));
        corpus.push_back(std::move(tokens));
    }

    std::vector<std::string> chosen;
    std::set<std::string> refused;
    Counts counts;
    while (static_cast<int>(chosen.size() + uncoveredCodes(corpus).size()) < kSlots) {
        const std::vector<std::string> runs = literalRuns(corpus);
        counts.clear();
        for (const std::string& run : runs) countCandidates(run, counts);
        // The best estimates, measured exactly; ties by text, so the table
        // never depends on hashing.
        std::vector<std::pair<int, std::string_view>> ranked;
        for (const auto& [entry, count] : counts.summed()) {
            const int gain = savings(entry, count);
            if (gain > 0 && !refused.count(std::string(entry))) ranked.emplace_back(-gain, entry);
        }
        const size_t measured = std::min(ranked.size(), kMeasured);
        std::partial_sort(ranked.begin(), ranked.begin() + static_cast<long>(measured),
                          ranked.end());
        std::string best;
        int bestGain = 0;
        for (size_t i = 0; i < measured; ++i) {
            const std::string entry(ranked[i].second);
            const int gain = savings(entry, substitute(corpus, entry, 0, false));
            if (gain <= 0) refused.insert(entry);
            if (gain > bestGain) {
                best = entry;
                bestGain = gain;
            }
        }
        const bool taken = bestGain > 0;
        if (taken) {
            substitute(corpus, best, -1 - static_cast<int>(chosen.size()), true);
            chosen.push_back(best);
        }
        if (!taken && measured < ranked.size()) continue;
        if (!taken) break;
    }
    const std::set<int> left = uncoveredCodes(corpus);
    if (chosen.size() + left.size() > static_cast<size_t>(kSlots)) return std::nullopt;
    for (int code : left) chosen.emplace_back(1, static_cast<char>(code));
    return chosen;
}

}  // namespace itembank
