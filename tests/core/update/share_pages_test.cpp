/*
 * Parsers that pull download addresses out of share-service pages and JSON replies, plus URL-part
 * encoding and a web-address check. Each parser answers nullopt when its field is missing or
 * empty.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/update/share_pages.hpp"

namespace launcher::update {
namespace {

using Text = std::optional<std::string>;

// The link is read only where its quotes are backslash-escaped. Escaped slashes are undone,
// escaped backslashes are dropped, and the first dlink wins.
TEST(SharePages, BaiduLink) {
    const struct {
        const char* page;
        Text link;
    } cases[] = {
        {R"(yunData({\"dlink\":\"http:\\/\\/h\\/f.rar?x=1\",\"n\":1}))", "http://h/f.rar?x=1"},
        {R"(a \"dlink\":\"http:\\/\\/one\" b \"dlink\":\"http:\\/\\/two\")", "http://one"},
        {R"(\"dlink\":\"x\\\\y\")", "xy"},
        {R"("dlink":"http://plain")", std::nullopt},
        {R"(\"dlink\":\"unterminated)", std::nullopt},
        {R"(\"dlink\":\"")", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BaiduShareLink(c.page), c.link) << c.page;
}

// surl and nid must both be present and non-empty, in single quotes. The download URL is read from
// the nested data object with its slashes unescaped.
TEST(SharePages, Share360PageAndDocument) {
    const auto share = Share360Of("var c = { surl : 'abc', x : 1, nid : '42', };");
    ASSERT_TRUE(share);
    EXPECT_EQ(share->short_url, "abc");
    EXPECT_EQ(share->node_id, "42");
    for (const char* page : {"surl : 'abc', nothing else", "nid : '42', surl : '',", ""})
        EXPECT_FALSE(Share360Of(page)) << page;

    EXPECT_EQ(Share360DownloadUrl(R"({"data":{"downloadurl":"http:\/\/h\/a.bin"}})"),
              Text("http://h/a.bin"));
    EXPECT_EQ(Share360DownloadUrl(R"({"downloadurl":""})"), std::nullopt);
    EXPECT_EQ(Share360DownloadUrl(R"({"url":"http://h"})"), std::nullopt);
}

// Only a single-quoted, non-empty sign counts.
TEST(SharePages, AlbumSignAndPictures) {
    EXPECT_EQ(AlbumSign("x = { picSign: 'a1b2', other: 'z' }"), Text("a1b2"));
    EXPECT_EQ(AlbumSign("picSign: ''"), std::nullopt);
    EXPECT_EQ(AlbumSign("picSign: \"a1\""), std::nullopt);

    const std::string detail = R"([{"picture_name":"B","img_src_ac":"http:\/\/h\/2"},)"
                               R"({"picture_name":"a","img_src_ac":"http:\/\/h\/1"},)"
                               R"({"picture_name":"A","img_src_ac":"http:\/\/h\/3"}])";
    // The pictures come back ordered by picture_name without regard to case: a, A, then B. An
    // empty reply gives an empty list, but an entry without img_src_ac gives nullopt.
    EXPECT_EQ(AlbumPictureUrls(detail),
              (std::vector<std::string>{"http://h/1", "http://h/3", "http://h/2"}));
    EXPECT_EQ(AlbumPictureUrls(""), std::vector<std::string>{});
    EXPECT_EQ(AlbumPictureUrls(R"({"picture_name":"a"})"), std::nullopt);
}

TEST(SharePages, AddressChecks) {
    // Letters, digits and - _ . ~ stay as they are. Everything else, spaces and UTF-8 bytes
    // included, becomes an uppercase %XX escape.
    EXPECT_EQ(EncodeUrlPart("a-Z_0.~/?&= 中"), "a-Z_0.~%2F%3F%26%3D%20%E4%B8%AD");
    // Only http and https count, in any letter case, and only with a host and with no spaces or
    // line breaks.
    const struct {
        const char* url;
        bool web;
    } cases[] = {{"http://h/a", true},          {"HTTPS://h/a", true}, {"ftp://h/a", false},
                 {"file:///etc/passwd", false}, {"http://", false},    {"http://h/a b", false},
                 {"http://h/\r\nX: y", false},  {"/relative", false},  {"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(IsWebAddress(c.url), c.web) << c.url;
}

}  // namespace
}  // namespace launcher::update
