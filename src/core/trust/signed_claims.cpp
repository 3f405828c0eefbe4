/*
 * Parses and formats UTC times in the form YYYY-MM-DDTHH:MM:SSZ, and reads and writes the
 * tab-separated "key:value" trusted comments that carry release, expires and file. The date
 * helpers convert between day counts since 1970-01-01 and calendar dates, so times need no C time
 * functions. TrustedCommentText writes what ParseTrustedComment reads back, plus a timestamp field
 * that the parser ignores. RoleOfAddress takes the last path segment of an address, which is the
 * form the file claim must have.
 */
#include "core/trust/signed_claims.hpp"

#include <charconv>
#include <cstdio>

namespace launcher::trust {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date (Howard Hinnant's days_from_civil).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // Tracing 1970-01-01 through these lines gives era 4, yoe 369, doy 306 and doe 135080, so the
    // result is 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t year;
    unsigned month, day;
};

Civil CivilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    // Inverse of DaysFromCivil; 0 gives 1970-01-01 and -1 gives 1969-12-31.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2), month, day};
}

bool IsLeap(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(std::int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // month must be 1 to 12; ParseUtcTime checks the range before calling this.
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// A run of exactly `digits` decimal digits at `at`.
std::optional<unsigned> Digits(std::string_view text, std::size_t at, std::size_t digits) {
    // The caller must ensure at + digits lies within text; ParseUtcTime's length test of 20
    // guarantees it.
    unsigned value = 0;
    for (std::size_t i = at; i < at + digits; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - '0');
    }
    return value;
}

std::optional<std::uint64_t> WholeNumber(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects an empty string, a sign, trailing characters and values beyond 64 bits, so "12a",
    // "+5" and "-1" give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::int64_t> ParseUtcTime(std::string_view text) {
    // YYYY-MM-DDTHH:MM:SSZ
    if (text.size() != 20 || text[4] != '-' || text[7] != '-' || text[10] != 'T' ||
        text[13] != ':' || text[16] != ':' || text[19] != 'Z')
        return std::nullopt;
    const auto year = Digits(text, 0, 4), month = Digits(text, 5, 2), day = Digits(text, 8, 2);
    const auto hour = Digits(text, 11, 2), minute = Digits(text, 14, 2),
               second = Digits(text, 17, 2);
    // Years before 1970 are refused, so a parsed time is never negative. 2024-02-29 passes,
    // 2023-02-29 and a seconds value of 60 do not.
    if (!year || !month || !day || !hour || !minute || !second || *year < 1970 || *month < 1 ||
        *month > 12 || *day < 1 || *day > DaysInMonth(*year, *month) || *hour > 23 ||
        *minute > 59 || *second > 59)
        return std::nullopt;
    // For example, 1970-01-02T00:00:00Z gives 1 * 86400 = 86400.
    return DaysFromCivil(*year, *month, *day) * 86400 + *hour * 3600 + *minute * 60 + *second;
}

std::string UtcTimeText(std::int64_t seconds) {
    // Rounds down for negative times: -1 gives day -1 with 86399 seconds left, which is
    // 1969-12-31T23:59:59Z.
    const std::int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    const std::int64_t rest = seconds - days * 86400;
    const Civil date = CivilFromDays(days);
    char text[128];  // room for any value the format can take
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ",
                  static_cast<long long>(date.year), date.month, date.day,
                  static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                  static_cast<long long>(rest % 60));
    return text;
}

std::string UtcDateText(std::int64_t seconds) { return UtcTimeText(seconds).substr(0, 10); }

SignedClaims ParseTrustedComment(std::string_view comment) {
    SignedClaims claims;
    bool release_seen = false, expires_seen = false, file_seen = false;
    bool release_bad = false, expires_bad = false, file_bad = false;
    while (true) {
        const std::size_t tab = comment.find('\t');
        const std::string_view field = comment.substr(0, tab);
        // Splits at the first colon only, so a value that holds colons, such as an expires time,
        // stays whole. Fields without a colon and unknown keys such as timestamp are skipped.
        const std::size_t colon = field.find(':');
        if (colon != std::string_view::npos) {
            const std::string_view key = field.substr(0, colon), value = field.substr(colon + 1);
            if (key == "release") {
                release_bad |= release_seen;
                release_seen = true;
                // A value that does not parse leaves the claim empty without marking it bad; the
                // later reset only handles repeats.
                claims.release = WholeNumber(value);
            } else if (key == "expires") {
                expires_bad |= expires_seen;
                expires_seen = true;
                claims.expires = ParseUtcTime(value);
            } else if (key == "file") {
                // A file claim must be a bare name, without "/" or "\", so it can only match the
                // last segment that RoleOfAddress returns.
                file_bad |= file_seen || value.empty() ||
                            value.find_first_of("/\\") != std::string_view::npos;
                file_seen = true;
                claims.file = std::string(value);
            }
        }
        if (tab == std::string_view::npos)
            break;
        comment.remove_prefix(tab + 1);
    }
    // A field given twice could be read either way: it counts as not given.
    if (release_bad)
        claims.release.reset();
    if (expires_bad)
        claims.expires.reset();
    if (file_bad)
        claims.file.clear();
    return claims;
}

std::string TrustedCommentText(const SignedClaims& claims, std::int64_t signed_at) {
    // Writes timestamp first, then file, release and expires, leaving out any claim that is unset.
    std::string text = "timestamp:" + std::to_string(signed_at);
    if (!claims.file.empty())
        text += "\tfile:" + claims.file;
    if (claims.release)
        text += "\trelease:" + std::to_string(*claims.release);
    if (claims.expires)
        text += "\texpires:" + UtcTimeText(*claims.expires);
    return text;
}

std::string RoleOfAddress(std::string_view address) {
    // "a/b/list.json?x=1" gives "list.json"; an address without a slash is returned whole, after
    // its query or fragment is dropped.
    address = address.substr(0, address.find_first_of("?#"));
    const std::size_t slash = address.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? address : address.substr(slash + 1));
}

}  // namespace launcher::trust
