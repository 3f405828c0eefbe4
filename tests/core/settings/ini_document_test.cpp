#include "core/settings/ini_document.hpp"

#include <gtest/gtest.h>

#include "core/text/encoding.hpp"

namespace launcher::settings {
namespace {

constexpr char kCodepage[] = "CP936";

IniDocument Doc(std::string_view utf8) {
    return IniDocument(text::Utf8ToAnsi(utf8, kCodepage), kCodepage);
}

TEST(IniDocument, LookupFollowsProfileRules) {
    const IniDocument doc =
        Doc("; comment = not a key\r\n"
            "[client]\r\n"
            "  account  =  张三  \r\n"
            "Quoted=\"  spaced  \"\r\n"
            "Single='x'\r\n"
            "Dup=first\n"
            "dup=second\n"
            "[Other]\n"
            "Account=other\n"
            "[CLIENT]\n"
            "Late=ignored\n");
    EXPECT_EQ(doc.Find("CLIENT", "ACCOUNT"), "张三");
    EXPECT_EQ(doc.Find("Client", "Quoted"), "  spaced  ");
    EXPECT_EQ(doc.Find("Client", "Single"), "x");
    EXPECT_EQ(doc.Find("Client", "dup"), "first");
    EXPECT_EQ(doc.Find("other", "account"), "other");
    EXPECT_EQ(doc.Find("Client", "Late"), std::nullopt);  // the first section wins
    EXPECT_EQ(doc.Find("Client", "; comment"), std::nullopt);
    EXPECT_EQ(doc.Find("Missing", "Account"), std::nullopt);
}

TEST(IniDocument, IntegersFallBackWhenNotAWholeDecimal) {
    const IniDocument doc =
        Doc("[s]\nplain=42\nneg=-1\nplus=+7\nspaced=  9  \nempty=\nword=abc\ntail=12abc\n"
            "big=4294967296\nhex=0x10\nsigns=+-3\n");
    const struct {
        const char* key;
        std::int32_t expected;
    } cases[] = {{"plain", 42}, {"neg", -1}, {"plus", 7}, {"spaced", 9}, {"empty", 5},  {"word", 5},
                 {"tail", 5},   {"big", 5},  {"hex", 5},  {"signs", 5},  {"missing", 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(doc.ReadInteger("S", c.key, 5), c.expected) << c.key;
    }
    EXPECT_TRUE(Doc("[s]\nb=2\n").ReadBool("s", "b", false));
    EXPECT_FALSE(Doc("[s]\nb=0\n").ReadBool("s", "b", true));
    EXPECT_TRUE(Doc("[s]\nb=yes\n").ReadBool("s", "b", true));
}

TEST(IniDocument, WritesKeepEveryOtherLine) {
    IniDocument doc =
        Doc("; kept\r\n[Client]\r\nAccount = old\r\nExtra=1\r\n\r\n[Other]\r\nK=v\r\n");
    doc.WriteString("client", "ACCOUNT", "new");
    doc.WriteInteger("Client", "SID", 3);
    doc.WriteBool("Other", "Flag", true);
    doc.WriteBool("新", "Flag", false);
    EXPECT_EQ(text::AnsiToUtf8(doc.AnsiText(), kCodepage),
              "; kept\r\n[Client]\r\nAccount =new\r\nExtra=1\r\nSID=3\r\n\r\n"
              "[Other]\r\nK=v\r\nFlag=1\r\n[新]\r\nFlag=0\r\n");
}

TEST(IniDocument, LineBreaksInAValueCannotAddKeys) {
    IniDocument doc = Doc("");
    doc.WriteString("Client", "Account", "me\r\nSID=99");
    EXPECT_EQ(doc.Find("Client", "Account"), "meSID=99");
    EXPECT_EQ(IniDocument(doc.AnsiText(), kCodepage).Find("Client", "SID"), std::nullopt);
}

TEST(IniDocument, UnconvertibleBytesSurviveARewrite) {
    // 0xFF is no valid CP936 lead byte: the line must come back byte for byte.
    const std::string ansi = "[x]\r\nodd=\xFF\xFE\r\n";
    IniDocument doc(ansi, kCodepage);
    doc.WriteString("y", "k", "v");
    EXPECT_EQ(doc.AnsiText(), ansi + "[y]\r\nk=v\r\n");
}

}  // namespace
}  // namespace launcher::settings
