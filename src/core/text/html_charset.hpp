#pragma once
// The character set a fetched document names for itself: the `charset` parameter of its
// Content-Type header, or a <meta> tag near the top of an HTML page. Both are read from
// untrusted bytes: every scan is bounded and any input is accepted.

#include <cstddef>
#include <string>
#include <string_view>

namespace launcher::text {

// Pages declare their character set before any text; a tag further down does not count.
inline constexpr std::size_t kMetaCharsetScanBytes = 4096;

// "text/html; charset=gbk" gives "gbk" (quotes dropped, case kept); empty when none is named.
std::string CharsetParameter(std::string_view content_type);

// The set named by `<meta charset=...>` or `<meta http-equiv=... content="...charset=...">`
// within the first kMetaCharsetScanBytes bytes, in lower case; empty when none. A page readable
// enough to name UTF-16 this way is not UTF-16: that name gives "utf-8".
std::string MetaCharset(std::string_view page);

}  // namespace launcher::text
