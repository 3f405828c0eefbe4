/*
 * Finds the known name fewest case-blind single-character edits away from a typed name, offering
 * it only when that distance is at most the larger of two and a third of the typed length.
 */
#include "nearest_name.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace launcherctl {

namespace {

// Levenshtein distance, letter case ignored.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // A single row of the edit table is kept: row[j] is the distance between a's first i letters
    // and b's first j letters, starting at 0..|b|.
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // diagonal holds the previous row's row[j-1], which the step below overwrites.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = std::tolower(static_cast<unsigned char>(a[i - 1])) ==
                              std::tolower(static_cast<unsigned char>(b[j - 1]));
            const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + !same});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

std::string NearestName(std::string_view name, const std::vector<std::string>& known) {
    // "pakc" (4 letters) allows max(2, 1) = 2 edits, so "pack" at distance 2 is offered. The
    // strict < keeps the first of equally near names, and nothing found leaves the result empty.
    std::size_t best = std::max<std::size_t>(2, name.size() / 3) + 1;
    std::string nearest;
    for (const std::string& candidate : known) {
        const std::size_t distance = EditDistance(name, candidate);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace launcherctl
