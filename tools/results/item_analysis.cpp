// SPDX-License-Identifier: MIT
#include "tools/results/item_analysis.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace results {

namespace {

// The fraction of the class at each end that the upper-lower index compares.
constexpr double kGroupFraction = 0.27;

double mean(const std::vector<double>& values) {
    return values.empty() ? 0.0
                          : std::accumulate(values.begin(), values.end(), 0.0) /
                                static_cast<double>(values.size());
}

// With N - 1, as the statistics packages report it.
double sampleVariance(const std::vector<double>& values) {
    if (values.size() < 2) return 0.0;
    const double m = mean(values);
    double sum = 0;
    for (double v : values) sum += (v - m) * (v - m);
    return sum / static_cast<double>(values.size() - 1);
}

std::optional<double> correlation(const std::vector<double>& x, const std::vector<double>& y) {
    const double mx = mean(x);
    const double my = mean(y);
    double sxy = 0, sxx = 0, syy = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        sxy += (x[i] - mx) * (y[i] - my);
        sxx += (x[i] - mx) * (x[i] - mx);
        syy += (y[i] - my) * (y[i] - my);
    }
    if (sxx <= 0 || syy <= 0) return std::nullopt;
    return sxy / std::sqrt(sxx * syy);
}

std::optional<double> median(std::vector<double> values) {
    if (values.empty()) return std::nullopt;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The students' attempts at one section, all of one length.
struct SectionAttempts {
    std::string name;
    std::vector<const proctor::Attempt*> attempts;
};

std::string sectionName(const ClassResults& results, int section) {
    for (const StudentResults& student : results.students) {
        for (const SectionResult& s : student.sections) {
            if (s.number == section && !s.title.empty()) return s.title;
        }
    }
    return "Section " + std::to_string(section);
}

void flagItem(ItemFigures& item) {
    if (item.facility < 20) item.flags.push_back(ItemFlag::Hard);
    if (item.facility > 95) item.flags.push_back(ItemFlag::Easy);
    if (item.pointBiserial && *item.pointBiserial < 0) {
        item.flags.push_back(ItemFlag::CheckTheKey);
    } else if (item.pointBiserial && *item.pointBiserial < 0.1) {
        item.flags.push_back(ItemFlag::LowDiscrimination);
    }
    for (int c = 1; c <= item.choices; ++c) {
        if (c == item.key) continue;
        const ChoiceFigures& distractor = item.choice[static_cast<size_t>(c)];
        if (distractor.upperCount > item.choice[static_cast<size_t>(item.key)].upperCount)
            item.misKeyDistractors.push_back(c);
        if (distractor.count == 0) item.deadDistractors.push_back(c);
    }
    if (!item.misKeyDistractors.empty()) item.flags.push_back(ItemFlag::PossibleMisKey);
    if (!item.deadDistractors.empty()) item.flags.push_back(ItemFlag::DeadDistractor);
}

std::string letters(const std::vector<int>& choices) {
    std::string text;
    for (int c : choices) {
        if (!text.empty()) text += ", ";
        text += static_cast<char>('A' + c - 1);
    }
    return text;
}

SectionAnalysis analyseSection(int section, const SectionAttempts& taken) {
    SectionAnalysis out;
    out.section = section;
    out.name = taken.name;
    const auto& attempts = taken.attempts;
    const size_t n = attempts.size();
    const size_t k = attempts.front()->items.size();
    out.students = static_cast<int>(n);
    out.items = static_cast<int>(k);

    std::vector<double> totals;
    for (const proctor::Attempt* a : attempts) totals.push_back(a->score());
    out.mean = mean(totals);
    const double totalVariance = sampleVariance(totals);
    out.sd = std::sqrt(totalVariance);
    out.histogram.assign(k + 1, 0);
    for (double t : totals) out.histogram[static_cast<size_t>(t)] += 1;

    // The upper and lower groups: by score, ties in the students' order.
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return totals[a] > totals[b]; });
    const size_t group = std::max<size_t>(
        1, static_cast<size_t>(std::lround(kGroupFraction * static_cast<double>(n))));
    std::vector<bool> upper(n, false);
    std::vector<bool> lower(n, false);
    if (n >= 2) {
        for (size_t g = 0; g < group && g < n; ++g) {
            upper[order[g]] = true;
            lower[order[n - 1 - g]] = true;
        }
    }

    double itemVariances = 0;
    for (size_t i = 0; i < k; ++i) {
        ItemFigures item;
        item.number = static_cast<int>(i + 1);
        item.key = attempts.front()->items[i].key;
        item.choices = item.key;
        int shown = 0;  // the letters the item showed, as the engine recorded them
        std::vector<double> x, rest, seconds;
        std::array<double, 6> scoreSums{};
        double upperRight = 0, lowerRight = 0;
        for (size_t j = 0; j < n; ++j) {
            const proctor::ItemAnswer& answer = attempts[j]->items[i];
            shown = std::max(shown, answer.choices);
            const double right = answer.right ? 1 : 0;
            x.push_back(right);
            rest.push_back(totals[j] - right);
            if (upper[j]) upperRight += right;
            if (lower[j]) lowerRight += right;
            if (answer.first != proctor::FirstAnswer::Chosen) continue;
            item.answering += 1;
            seconds.push_back(static_cast<double>(answer.seconds));
            ChoiceFigures& chosen = item.choice[static_cast<size_t>(answer.choice)];
            chosen.count += 1;
            if (upper[j]) chosen.upperCount += 1;
            scoreSums[static_cast<size_t>(answer.choice)] += totals[j];
            item.choices = std::max(item.choices, answer.choice);
        }
        if (shown > 0) item.choices = std::max(shown, item.key);
        item.facility = 100.0 * mean(x);
        item.pointBiserial = correlation(x, rest);
        if (n >= 2) item.upperLower = (upperRight - lowerRight) / static_cast<double>(group);
        item.medianSeconds = median(seconds);
        for (size_t c = 1; c <= 5; ++c) {
            ChoiceFigures& figures = item.choice[c];
            figures.key = static_cast<int>(c) == item.key;
            figures.percent = 100.0 * figures.count / static_cast<double>(n);
            if (figures.count > 0) figures.meanScore = scoreSums[c] / figures.count;
        }
        itemVariances += sampleVariance(x);
        flagItem(item);
        out.itemFigures.push_back(std::move(item));
    }
    if (k >= 2 && totalVariance > 0) {
        const double kd = static_cast<double>(k);
        out.kr20 = kd / (kd - 1) * (1 - itemVariances / totalVariance);
        // A negative reliability measures nothing: no error of measurement.
        if (*out.kr20 >= 0) out.sem = out.sd * std::sqrt(1 - *out.kr20);
    }
    return out;
}

}  // namespace

std::string flagText(const ItemFigures& item, ItemFlag flag) {
    switch (flag) {
        case ItemFlag::Hard:
            return "hard";
        case ItemFlag::Easy:
            return "easy";
        case ItemFlag::LowDiscrimination:
            return "low discrimination";
        case ItemFlag::CheckTheKey:
            return "check the key";
        case ItemFlag::PossibleMisKey:
            return "possible mis-key (" + letters(item.misKeyDistractors) + ")";
        case ItemFlag::DeadDistractor:
            return "nobody chose " + letters(item.deadDistractors);
    }
    return {};
}

const proctor::Attempt* chosenAttempt(const proctor::AnswerHistory& history, AttemptChoice choice) {
    const proctor::Attempt* found = nullptr;
    for (const proctor::Attempt& attempt : history.attempts) {
        if (attempt.status != proctor::AttemptStatus::Completed) continue;
        if (found == nullptr) {
            found = &attempt;
            if (choice == AttemptChoice::First) return found;
            continue;
        }
        if (choice == AttemptChoice::Latest ||
            (choice == AttemptChoice::Best && attempt.score() > found->score()))
            found = &attempt;
    }
    return found;
}

std::vector<SectionAnalysis> analyseItems(const ClassResults& results, AttemptChoice choice) {
    std::map<int, std::vector<const proctor::Attempt*>> bySection;
    for (const StudentResults& student : results.students) {
        for (const SectionHistory& h : student.histories) {
            const proctor::Attempt* attempt = chosenAttempt(h.history, choice);
            if (attempt != nullptr && !attempt->items.empty())
                bySection[h.section].push_back(attempt);
        }
    }
    std::vector<SectionAnalysis> out;
    for (auto& [section, attempts] : bySection) {
        // A section whose items changed between students is analysed over
        // the attempts of the length most of them have.
        std::map<size_t, int> lengths;
        for (const proctor::Attempt* a : attempts) lengths[a->items.size()] += 1;
        const size_t length =
            std::max_element(lengths.begin(), lengths.end(), [](const auto& a, const auto& b) {
                return a.second < b.second;
            })->first;
        SectionAttempts taken{sectionName(results, section), {}};
        for (const proctor::Attempt* a : attempts) {
            if (a->items.size() == length) taken.attempts.push_back(a);
        }
        out.push_back(analyseSection(section, taken));
    }
    return out;
}

}  // namespace results
