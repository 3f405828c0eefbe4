#pragma once
// Reading the pages of the net-disk share services and the photo-album service: the markers that
// lead to a file's real address or to an album's pictures. Pure text work; the pages come from
// outside, so every result is only a candidate the tools check further.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace launcher::update {

// The text between `open` and the next `close` after it, searching from `from`; `from` moves
// past the close marker. Nothing when either marker is missing.
std::optional<std::string> TextBetween(std::string_view text, std::string_view open,
                                       std::string_view close, std::size_t& from);

// Baidu net-disk: the download link of a share page, escapes undone; nothing without one.
std::optional<std::string> BaiduShareLink(std::string_view page);

// 360 net-disk: the share page's short address and node id (both present and
// non-empty), and the download address in the service's download document.
struct Share360 {
    std::string short_url;
    std::string node_id;
};
std::optional<Share360> Share360Of(std::string_view page);
std::optional<std::string> Share360DownloadUrl(std::string_view document);

// The album page's sign, and the picture addresses of the detail document in picture-name order.
// Nothing when the sign is missing or names and addresses do not pair up.
std::optional<std::string> AlbumSign(std::string_view page);
std::optional<std::vector<std::string>> AlbumPictureUrls(std::string_view detail);

// `value` percent-encoded except for unreserved characters, for a path segment or query value.
std::string EncodeUrlPart(std::string_view value);
// The address starts with http:// or https:// (any letter case) and has no control characters.
bool IsWebAddress(std::string_view url);

}  // namespace launcher::update
