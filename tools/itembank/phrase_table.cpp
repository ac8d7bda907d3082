#include "tools/itembank/phrase_table.h"

#include <cctype>
#include <set>
#include <string_view>
#include <unordered_map>

#include "common/section_format.h"

namespace itembank {

namespace {

constexpr int kSlots = proctor::packed::kReferablePhrases;
// Bytes an entry costs in the table: its lead byte, its text, its LF.
constexpr int kEntryOverhead = 2;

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

using Counts = std::unordered_map<std::string_view, int>;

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
        if (end - start >= 2) ++counts[run.substr(start, end - start)];
        if (singleSpaceAfter(end)) {
            ++counts[run.substr(start, end + 1 - start)];
            if (w + 1 < words.size() && words[w + 1].start == end + 1) {
                const size_t last = words[w + 1].end;
                ++counts[run.substr(start, last - start)];
                if (singleSpaceAfter(last)) ++counts[run.substr(start, last + 1 - start)];
            }
        }
        // Letters without the punctuation around them: "passage" of "passage,".
        size_t a = start, b = end;
        while (a < b && !std::isalnum(static_cast<unsigned char>(run[a]))) ++a;
        while (b > a && !std::isalnum(static_cast<unsigned char>(run[b - 1]))) --b;
        if (b - a >= 3 && (a != start || b != end)) ++counts[run.substr(a, b - a)];
        // Box rules of any width share their pieces.
        for (size_t i = start; i < end;) {
            size_t j = i;
            while (j < end && run[j] == run[i]) ++j;
            if (isCode(static_cast<unsigned char>(run[i]))) {
                // Views of the run itself: the same character k times.
                for (size_t k = 2; k <= j - i; k *= 2) {
                    counts[run.substr(i, k)] += static_cast<int>((j - i) / k);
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
    int count = 0;
    for (Tokens& line : corpus) {
        Tokens out;
        for (size_t i = 0; i < line.size();) {
            bool match = i + entry.size() <= line.size();
            for (size_t k = 0; match && k < entry.size(); ++k) {
                match = line[i + k] == static_cast<unsigned char>(entry[k]);
            }
            if (match) {
                ++count;
                if (replace) out.push_back(reference);
                i += entry.size();
            } else {
                if (replace) out.push_back(line[i]);
                ++i;
            }
        }
        if (replace) line = std::move(out);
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
    while (static_cast<int>(chosen.size() + uncoveredCodes(corpus).size()) < kSlots) {
        const std::vector<std::string> runs = literalRuns(corpus);
        Counts counts;
        for (const std::string& run : runs) countCandidates(run, counts);
        bool taken = false;
        while (!taken) {
            // The best estimate; ties by text, so the table never depends
            // on hashing.
            std::string_view best;
            int bestGain = 0;
            for (const auto& [entry, count] : counts) {
                const int gain = savings(entry, count);
                if (gain <= 0 || (gain == bestGain && entry >= best) || gain < bestGain) continue;
                if (refused.count(std::string(entry))) continue;
                best = entry;
                bestGain = gain;
            }
            if (bestGain == 0) break;
            const std::string entry(best);
            if (savings(entry, substitute(corpus, entry, 0, false)) <= 0) {
                refused.insert(entry);
                continue;
            }
            substitute(corpus, entry, -1 - static_cast<int>(chosen.size()), true);
            chosen.push_back(entry);
            taken = true;
        }
        if (!taken) break;
    }
    const std::set<int> left = uncoveredCodes(corpus);
    if (chosen.size() + left.size() > static_cast<size_t>(kSlots)) return std::nullopt;
    for (int code : left) chosen.emplace_back(1, static_cast<char>(code));
    return chosen;
}

}  // namespace itembank
