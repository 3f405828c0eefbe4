/*
 * These tests check how a charset is found, either from the charset parameter of a Content-Type
 * header or from a meta tag near the top of a page. Names from headers keep their case, while
 * names from meta tags come back lower-cased.
 */
#include "core/text/html_charset.hpp"

#include <gtest/gtest.h>

namespace launcher::text {
namespace {

TEST(HtmlCharset, HeaderParameter) {
    const struct {
        std::string_view content_type, charset;
    } cases[] = {
        {"text/html; charset=gbk", "gbk"},
        {"text/html;charset=\"GB2312\"", "GB2312"},
        {"application/json; Charset = utf-8; q=1", "utf-8"},
        {"text/html", ""},
        {"text/html; charset=", ""},
        {"text/html; charset", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CharsetParameter(c.content_type), c.charset) << c.content_type;
}

// A tag placed after a filler of kMetaCharsetScanBytes spaces is not seen, utf-16le is reported as
// utf-8, and nothing is found in a non-meta tag, in a 100-character name, or where control or high
// bytes are involved.
TEST(HtmlCharset, MetaTagNearTheTop) {
    const std::string filler(kMetaCharsetScanBytes, ' ');
    const struct {
        std::string page, charset;
    } cases[] = {
        {"<html><head><meta charset=gb2312><title>x</title>", "gb2312"},
        {"<HEAD><META CHARSET='GBK'/>", "gbk"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">", "gb2312"},
        {"<meta name=\"viewport\" content=\"width=device-width\"><meta charset=\"big5\">", "big5"},
        {"<meta charset=\"utf-16le\">", "utf-8"},
        {"<metadata charset=gbk><p>", ""},
        {"<p>charset=gbk</p>", ""},
        {"<meta charset=" + std::string(100, 'x') + ">", ""},
        {filler + "<meta charset=gbk>", ""},
        {"<meta charset=gbk", "gbk"},  // the page ends inside the tag
        {"<meta charset=", ""},
        {"<meta", ""},
        {std::string("\0\xff<meta\x01 charset=gbk>", 21), ""},
        {"<meta charset=\xfe\xff>", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MetaCharset(c.page), c.charset) << c.page.substr(0, 80);
}

}  // namespace
}  // namespace launcher::text
