/*
 * Tests TModinfo::InitModinfo, which reads the top-level catalogue fields and the first modData
 * entry, including the rules for a missing or malformed modData, substitution-encoded documents
 * and winMirrors filtering. Also checks that TServerInfo loading copies the web addresses. Text
 * that is not JSON returns false and changes nothing, while a JSON document without a modData
 * array throws FormatError.
 */
#include <gtest/gtest.h>

#include <random>

#include "core/catalogue/server_info.hpp"
#include "core/catalogue/substitution.hpp"
#include "core/common/error.hpp"

namespace launcher::catalogue {
namespace {

// Two mods are listed so the test can show that only the first is read; the second srvlist never
// appears.
const char kDocument[] = R"({
  "resURL": "http://127.0.0.1/res/", "resVer": "3.1", "refer": "r",
  "urlsuffix": "12", "currVersion": 7.5, "reviewVersion": true,
  "modData": [
    {"id": 1, "name": "传奇", "logo": "logo.png", "srvlist": "http://127.0.0.1/list.json",
     "operid": "op", "winURL": "http://127.0.0.1/win/", "noticeURL": "http://127.0.0.1/notice",
     "homeURL": "http://127.0.0.1/home", "helpURL": "http://127.0.0.1/help"},
    {"srvlist": "http://127.0.0.1/second.json"}
  ]
})";

TEST(Modinfo, ReadsTopLevelAndFirstModOnly) {
    TModinfo info;
    ASSERT_TRUE(info.InitModinfo(kDocument));
    EXPECT_EQ(info.resURL, "http://127.0.0.1/res/");
    EXPECT_EQ(info.Ver(), "3.1");
    EXPECT_EQ(info.refer, "r");
    // The string "12" is read as the integer 12.
    EXPECT_EQ(info.urlsuffix, 12);
    // currVersion 7.5 rounds to 8 by the integer rules, and reviewVersion true reads as 1.
    EXPECT_EQ(info.currVersion, 8);
    EXPECT_EQ(info.reviewVersion, 1);
    // A numeric id is kept as its JSON text "1".
    EXPECT_EQ(info.ModeItemAray.id, "1");
    EXPECT_EQ(info.ModeItemAray.name, "传奇");
    EXPECT_EQ(info.ModeItemAray.logo, "logo.png");
    EXPECT_EQ(info.ServerLstUrl(), "http://127.0.0.1/list.json");
    EXPECT_EQ(info.ModeItemAray.operid, "op");
    EXPECT_EQ(info.WinUrl(), "http://127.0.0.1/win/");
    EXPECT_EQ(info.NoticeUrl(), "http://127.0.0.1/notice");
    EXPECT_EQ(info.HomeUrl(), "http://127.0.0.1/home");
    EXPECT_EQ(info.HelpUrl(), "http://127.0.0.1/help");
    // The srvlist setter writes straight into the first mod entry.
    info.SetServerLstUrl("other");
    EXPECT_EQ(info.ModeItemAray.srvlist, "other");
}

TEST(Modinfo, ModDataRules) {
    // Each case starts from urlsuffix 99 and srvlist "old". An empty modData array leaves srvlist
    // alone, and an element replaces it, a number by its text. A modData that is not an array
    // throws after the top-level fields are set, so urlsuffix shows the new value, or 0 when the
    // document has none.
    const struct {
        const char* document;
        bool fails;
        const char* srvlist_after;  // starting from "old"
        std::int32_t urlsuffix_after;
    } cases[] = {
        {R"({"urlsuffix":3,"modData":[]})", false, "old", 3},
        {R"({"modData":[{"srvlist":5}]})", false, "5", 0},
        {R"({"modData":[7]})", false, "", 0},  // an element that is no object reads as empty
        {R"({"urlsuffix":"x","modData":[{}]})", false, "", 0},
        {R"({"urlsuffix":4})", true, "old", 4},  // top-level fields keep their new values
        {R"({"urlsuffix":4,"modData":{"srvlist":"x"}})", true, "old", 4},
        {R"({"modData":"[]"})", true, "old", 0},
        {R"([1,2])", true, "old", 0},
    };
    for (const auto& c : cases) {
        TModinfo info;
        info.urlsuffix = 99;
        info.SetServerLstUrl("old");
        if (c.fails) {
            EXPECT_THROW(info.InitModinfo(c.document), FormatError) << c.document;
        } else {
            EXPECT_TRUE(info.InitModinfo(c.document)) << c.document;
        }
        EXPECT_EQ(info.ServerLstUrl(), c.srvlist_after) << c.document;
        EXPECT_EQ(info.urlsuffix, c.urlsuffix_after) << c.document;
    }
}

TEST(Modinfo, TextThatIsNotJsonChangesNothing) {
    // Empty text, plain words, cut-off JSON and HTML all fail to parse, so InitModinfo returns
    // false and resURL keeps its value.
    for (const char* text : {"", "not json", "{\"modData\":", "<html></html>"}) {
        TModinfo info;
        info.resURL = "kept";
        EXPECT_FALSE(info.InitModinfo(text)) << text;
        EXPECT_EQ(info.resURL, "kept");
    }
}

TEST(Modinfo, DisguisedDocumentReadsLikeThePlainOne) {
    // The fixed seed gives the same encoded text on every run. The encoded form hides the key
    // names, yet InitModinfo reads the same values from it.
    std::mt19937 random(7);
    const std::string disguised = SubstitutionEncode(kDocument, random);
    EXPECT_EQ(disguised.find("modData"), std::string::npos);
    TModinfo plain;
    TModinfo decoded;
    plain.InitModinfo(kDocument);
    ASSERT_TRUE(decoded.InitModinfo(disguised));
    EXPECT_EQ(decoded.ServerLstUrl(), plain.ServerLstUrl());
    EXPECT_EQ(decoded.ModeItemAray.name, "传奇");
    EXPECT_EQ(decoded.currVersion, 8);
}

TEST(Modinfo, LoadIntoServerInfoCopiesTheWebAddresses) {
    TServerInfo info;
    // LoginURL comes from noticeURL, PayURL and HomeURL both from homeURL, and ContactURL from
    // helpURL.
    ASSERT_TRUE(info.LoadModInfoFromJSONString(kDocument));
    EXPECT_EQ(info.LoginURL, "http://127.0.0.1/notice");
    EXPECT_EQ(info.PayURL, "http://127.0.0.1/home");
    EXPECT_EQ(info.HomeURL, info.PayURL);
    EXPECT_EQ(info.ContactURL, "http://127.0.0.1/help");
    // A document without modData throws through LoadModInfoFromJSONString as well.
    EXPECT_THROW(info.LoadModInfoFromJSONString("{}"), FormatError);
}

TEST(Modinfo, WinMirrorsKeepsOnlyHttpAddresses) {
    // Only entries that are objects with a string url survive, in order. The url must be http or
    // https in any case, with a non-empty host and no spaces or line breaks. Priority follows the
    // integer rules, so "7" is 7 while an array or a missing value is 0. A winMirrors value that
    // is not an array yields no mirrors.
    const struct {
        const char* mirrors;  // the value of "winMirrors"
        std::vector<std::pair<std::string, std::int32_t>> read;
    } cases[] = {
        {R"([{"url": "http://m1/win/", "priority": 2}, {"url": "HTTPS://m2/win/"}])",
         {{"http://m1/win/", 2}, {"HTTPS://m2/win/", 0}}},
        {R"([{"url": "https://m/", "priority": "7"}, {"url": "https://n/", "priority": [1]}])",
         {{"https://m/", 7}, {"https://n/", 0}}},
        {R"([{"url": "ftp://m/"}, {"url": "file:///etc/"}, {"url": "http://"}, {"url": "http:///x"},
            {"url": "http://a b/"}, {"url": "http://m/\r\nX: y"}, {"url": 5}, {"priority": 1},
            "http://m/", null, [], {"url": "http://ok/"}])",
         {{"http://ok/", 0}}},
        {R"({"url": "http://m/"})", {}},
        {R"("http://m/")", {}},
    };
    for (const auto& c : cases) {
        TModinfo info;
        ASSERT_TRUE(info.InitModinfo(std::string(R"({"modData":[{"winURL":"http://w/","winMirrors":)") +
                                     c.mirrors + "}]}"))
            << c.mirrors;
        std::vector<std::pair<std::string, std::int32_t>> read;
        for (const MirrorEntry& entry : info.WinMirrors())
            read.emplace_back(entry.url, entry.priority);
        EXPECT_EQ(read, c.read) << c.mirrors;
    }
    // One hundred valid mirrors are read as sixteen, so the list stops at that count.
    std::string many = "[";
    for (int i = 0; i < 100; ++i)
        many += std::string(i ? "," : "") + R"({"url":"http://m/"})";
    TModinfo info;
    ASSERT_TRUE(info.InitModinfo(R"({"modData":[{"winMirrors":)" + many + "]}]}"));
    EXPECT_EQ(info.WinMirrors().size(), 16u);
}

}  // namespace
}  // namespace launcher::catalogue
