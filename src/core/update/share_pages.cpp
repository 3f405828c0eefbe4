/*
 * Pulls candidate addresses out of share pages and album documents with plain marker searches
 * through TextBetween, then undoes the pages' backslash escapes. Each extractor starts its own
 * cursor at zero. AlbumPictureUrls advances one cursor through name and address pairs in turn.
 * EncodeUrlPart and IsWebAddress prepare and screen the addresses the tools then request.
 */
#include "core/update/share_pages.hpp"

#include <algorithm>
#include <cctype>

#include "core/update/album_picture.hpp"

namespace launcher::update {

namespace {

// Drops every non-overlapping occurrence of piece, scanning left to right, and copies all other
// characters unchanged.
std::string WithoutAll(std::string text, std::string_view piece) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (text.compare(at, piece.size(), piece) == 0) {
            at += piece.size();
        } else {
            out += text[at++];
        }
    }
    return out;
}

// Turns an empty match into nothing, so callers treat an empty address as a missing one.
std::optional<std::string> NonEmpty(std::optional<std::string> value) {
    if (value && value->empty())
        return std::nullopt;
    return value;
}

}  // namespace

std::optional<std::string> TextBetween(std::string_view text, std::string_view open,
                                       std::string_view close, std::size_t& from) {
    const std::size_t start = text.find(open, std::min(from, text.size()));
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t begin = start + open.size();
    const std::size_t end = text.find(close, begin);
    if (end == std::string_view::npos)
        return std::nullopt;
    // from moves only on success. In "x[ab]y" with open "[" and close "]", the result is "ab" and
    // from becomes 5.
    from = end + close.size();
    return std::string(text.substr(begin, end - begin));
}

std::optional<std::string> BaiduShareLink(std::string_view page) {
    std::size_t from = 0;
    auto link = TextBetween(page, R"(\"dlink\":\")", "\"", from);
    if (!link)
        return std::nullopt;
    // The link sits in an escaped string: its closing quote is escaped too, and that escape is
    // not part of the address.
    if (!link->empty() && link->back() == '\\')
        link->pop_back();
    // Only doubled backslashes are dropped, so a\\/b becomes a/b while a single backslash stays.
    return NonEmpty(WithoutAll(*link, "\\\\"));
}

std::optional<Share360> Share360Of(std::string_view page) {
    std::size_t from = 0;
    auto short_url = TextBetween(page, "surl : '", "',", from);
    // The node id is searched from the page start again, so the two markers may appear in either
    // order.
    from = 0;
    auto node_id = TextBetween(page, "nid : '", "',", from);
    if (!NonEmpty(short_url) || !NonEmpty(node_id))
        return std::nullopt;
    return Share360{*short_url, *node_id};
}

std::optional<std::string> Share360DownloadUrl(std::string_view document) {
    std::size_t from = 0;
    const auto url = TextBetween(document, R"(downloadurl":")", "\"", from);
    if (!url)
        return std::nullopt;
    return NonEmpty(WithoutAll(*url, "\\"));
}

std::optional<std::string> AlbumSign(std::string_view page) {
    std::size_t from = 0;
    return NonEmpty(TextBetween(page, "picSign: '", "'", from));
}

std::optional<std::vector<std::string>> AlbumPictureUrls(std::string_view detail) {
    std::vector<std::string> names;
    std::vector<std::string> urls;
    std::size_t from = 0;
    // Names and addresses are read alternately from one cursor, so each address must follow its
    // name. A name with no address after it leaves one more name than addresses, and the whole
    // result is refused.
    while (auto name = TextBetween(detail, R"("picture_name":")", "\"", from)) {
        names.push_back(std::move(*name));
        auto url = TextBetween(detail, R"("img_src_ac":")", "\"", from);
        if (!url)
            break;
        urls.push_back(WithoutAll(std::move(*url), "\\"));
    }
    if (names.size() != urls.size())
        return std::nullopt;
    std::vector<std::string> ordered;
    // Each index from PictureOrder selects the address that was read in the same position as its
    // name.
    for (const std::size_t index : PictureOrder(names))
        ordered.push_back(urls[index]);
    return ordered;
}

std::string EncodeUrlPart(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else {
            out += '%';
            // A space (0x20) becomes %20, and the byte 0xE4 becomes %E4.
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

bool IsWebAddress(std::string_view url) {
    const auto starts = [url](std::string_view scheme) {
        return url.size() > scheme.size() &&
               std::equal(scheme.begin(), scheme.end(), url.begin(), [](char a, char b) {
                   return a == std::tolower(static_cast<unsigned char>(b));
               });
    };
    const bool controls = std::any_of(url.begin(), url.end(), [](char c) {
        // A space counts as a control character here, so an address containing a space or a line
        // break is refused.
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7F;
    });
    return (starts("http://") || starts("https://")) && !controls;
}

}  // namespace launcher::update
