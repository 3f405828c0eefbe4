/*
 * Suggests the known name closest to a misspelt one by byte-wise edit distance, keeping only a
 * match within the rule's allowance.
 */
#include "core/text/nearest_name.hpp"

#include <algorithm>
#include <cctype>
#include <numeric>

namespace launcher::text {

namespace {

// Levenshtein distance over bytes.
std::size_t EditDistance(std::string_view a, std::string_view b, bool ignore_case) {
    const auto fold = [ignore_case](char c) {
        return ignore_case ? std::tolower(static_cast<unsigned char>(c))
                           : static_cast<unsigned char>(c);
    };
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), 0);
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps a single row. Before row[j] is overwritten it moves into diagonal, which then
        // holds the previous row's value at j - 1 for the next column.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const bool same = fold(a[i - 1]) == fold(b[j - 1]);
            const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + !same});
            diagonal = row[j];
            row[j] = next;
        }
    }
    return row[b.size()];
}

}  // namespace

std::optional<std::string> NearestName(std::string_view name,
                                       const std::vector<std::string>& known,
                                       NearestNameRule rule) {
    // Starts one above the allowance, since a candidate must be strictly below best. A six-letter
    // name with length_per_edit 3 allows max(2, 2) = 2 edits, so best starts at 3. Ties keep the
    // earlier candidate, and an empty list gives no suggestion.
    std::size_t best = std::max<std::size_t>(2, name.size() / rule.length_per_edit) + 1;
    std::optional<std::string> nearest;
    for (const std::string& candidate : known) {
        const std::size_t distance = EditDistance(name, candidate, rule.ignore_case);
        if (distance < best) {
            best = distance;
            nearest = candidate;
        }
    }
    return nearest;
}

}  // namespace launcher::text
