#pragma once
// What a signature says about the document it signs, in its trusted comment: minisign's own form
// of tab-separated "key:value" fields ("timestamp:…<TAB>file:…"), with the fields a launcher
// needs to refuse old, stale and misplaced documents:
//   release:N                  a whole number the operator raises with each publication
//   expires:YYYY-MM-DDTHH:MM:SSZ  after this (UTC) the document is stale
//   file:NAME                  the document's role: its file name, without folders
// Other fields are ignored, so minisign's own comments and later additions stay readable.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace launcher::trust {

struct SignedClaims {
    std::optional<std::uint64_t> release;
    std::optional<std::int64_t> expires;  // seconds since 1970-01-01 UTC
    std::string file;                     // empty when not named

    bool Complete() const { return release && expires && !file.empty(); }
};

// Never throws. A field given twice, or a value out of form, counts as not given.
SignedClaims ParseTrustedComment(std::string_view comment);

// "timestamp:T<TAB>file:F<TAB>release:R<TAB>expires:E", T the signing time.
std::string TrustedCommentText(const SignedClaims& claims, std::int64_t signed_at);

// Seconds since 1970 UTC of "YYYY-MM-DDTHH:MM:SSZ" (years 1970 to 9999); nothing when the text
// is not exactly that form or names no real date.
std::optional<std::int64_t> ParseUtcTime(std::string_view text);
std::string UtcTimeText(std::int64_t seconds);
// "YYYY-MM-DD" of the time, for messages.
std::string UtcDateText(std::int64_t seconds);

// The role of a document fetched from `address`: its last path segment, query and fragment
// left out.
std::string RoleOfAddress(std::string_view address);

}  // namespace launcher::trust
