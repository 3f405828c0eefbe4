// Reader and writer of binary component streams, on hand-built bytes.
#include <gtest/gtest.h>

#include <cmath>

#include "core/skin/component_stream.hpp"
#include "stream_bytes.hpp"

namespace launcher::skin {
namespace {

using namespace skin_test;

Value ReadOneValue(const std::string& value_bytes) {
    const ReadResult result = ReadComponentStream(Stream(Obj("T", "X", Prop("P", value_bytes))));
    EXPECT_FALSE(result.error) << *result.error;
    EXPECT_EQ(result.root.properties.size(), 1u);
    return result.root.properties.empty() ? Value{} : result.root.properties[0].value;
}

struct KindCase {
    const char* name;
    std::string bytes;
    ValueKind kind;
    std::int64_t integer = 0;
    long double real = 0;
    std::string text = {};
};

TEST(ComponentStream, EveryValueKindIsReadAndWrittenBackByteForByte) {
    const KindCase cases[] = {
        {"null", Kind(0), ValueKind::vaNull},
        {"int8", Kind(2) + Le(0x80, 1), ValueKind::vaInt8, -128},
        {"int16", Kind(3) + Le(0xFF38, 2), ValueKind::vaInt16, -200},
        {"int32", Kind(4) + Le(70000, 4), ValueKind::vaInt32, 70000},
        {"int32 small", Kind(4) + Le(5, 4), ValueKind::vaInt32, 5},
        {"int64", Kind(19) + Le(5000000000, 8), ValueKind::vaInt64, 5000000000},
        {"extended", Kind(5) + Le(0xC000000000000000, 8) + Le(0x3FFF, 2), ValueKind::vaExtended, 0,
         1.5L},
        {"extended NaN", Kind(5) + Le(0xC000000000000001, 8) + Le(0x7FFF, 2), ValueKind::vaExtended,
         0, NAN},
        {"single", Kind(15) + Le(0x3FC00000, 4), ValueKind::vaSingle, 0, 1.5L},
        {"currency", Kind(16) + Le(15000, 8), ValueKind::vaCurrency, 15000},
        {"date", Kind(17) + Le(0x4002000000000000, 8), ValueKind::vaDate, 0, 2.25L},
        {"double", Kind(21) + Le(0x3FF8000000000000, 8), ValueKind::vaDouble, 0, 1.5L},
        {"string", Kind(6) + Short("ab\xb7\xfe"), ValueKind::vaString, 0, 0, "ab\xb7\xfe"},
        {"lstring", Kind(12) + Le(2, 4) + "hi", ValueKind::vaLString, 0, 0, "hi"},
        {"utf8", Kind(20) + Le(4, 4) + "a\xe6\x9c\x8d", ValueKind::vaUTF8String, 0, 0,
         "a\xe6\x9c\x8d"},
        {"ident", Kind(7) + Short("clRed"), ValueKind::vaIdent, 0, 0, "clRed"},
        {"false", Kind(8), ValueKind::vaFalse},
        {"true", Kind(9), ValueKind::vaTrue},
        {"nil", Kind(13), ValueKind::vaNil},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Value value = ReadOneValue(c.bytes);
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.integer, c.integer);
        if (std::isnan(c.real))
            EXPECT_TRUE(std::isnan(value.real));
        else
            EXPECT_EQ(value.real, c.real);
        EXPECT_EQ(value.text, c.text);
        const Bytes stream = Stream(Obj("T", "X", Prop("P", c.bytes)));
        EXPECT_EQ(WriteComponentStream(ReadComponentStream(stream).root), stream);
    }
}

TEST(ComponentStream, ContainersKeepTheirContent) {
    const Value wide = ReadOneValue(Kind(18) + Le(2, 4) + Le(0x670D, 2) + Le('a', 2));
    EXPECT_EQ(wide.wide, u"\u670Da");

    const Value binary = ReadOneValue(Kind(10) + Le(3, 4) + std::string("\0\1\xff", 3));
    EXPECT_EQ(binary.binary, (Bytes{0, 1, 0xFF}));

    const Value set = ReadOneValue(Kind(11) + Short("fsBold") + Short("fsItalic") + Short(""));
    EXPECT_EQ(set.members, (std::vector<std::string>{"fsBold", "fsItalic"}));

    const Value list =
        ReadOneValue(Kind(1) + Kind(6) + Short("a") + Kind(1) + Kind(9) + Kind(0) + Kind(0));
    ASSERT_EQ(list.list.size(), 2u);
    EXPECT_EQ(list.list[0].text, "a");
    EXPECT_EQ(list.list[1].list.size(), 1u);

    // Items with and without index; the index keeps its kind.
    const std::string items = Kind(14) + Kind(1) + Prop("A", Kind(2) + Le(1, 1)) + '\0' + Kind(3) +
                              Le(7, 2) + Kind(1) + '\0' + '\0';
    const Value collection = ReadOneValue(items);
    ASSERT_EQ(collection.items.size(), 2u);
    EXPECT_FALSE(collection.items[0].index);
    EXPECT_EQ(collection.items[0].properties[0].name, "A");
    EXPECT_EQ(collection.items[1].index, 7);
    EXPECT_EQ(collection.items[1].index_kind, ValueKind::vaInt16);

    const Bytes stream =
        Stream(Obj("T", "X", Prop("C", items) + Prop("Font.Color", Kind(7) + Short("clRed"))));
    EXPECT_EQ(WriteComponentStream(ReadComponentStream(stream).root), stream);
}

// Old skins carry captions as code-page bytes, newer ones as UTF-16 or UTF-8.
TEST(ComponentStream, EveryStringKindGivesUtf8Text) {
    const struct {
        std::string bytes;
        std::optional<std::string> text;
    } cases[] = {
        {Kind(6) + Short("\xb7\xfe\xce\xf1"), "服务"}, {Kind(12) + Le(2, 4) + "\xb7\xfe", "服"},
        {Kind(18) + Le(1, 4) + Le(0x670D, 2), "服"},   {Kind(20) + Le(3, 4) + "\xe6\x9c\x8d", "服"},
        {Kind(7) + Short("clRed"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadOneValue(c.bytes).AsText("CP936"), c.text);
}

TEST(ComponentStream, PrefixFlagsAndNestedObjects) {
    const std::string inherited = "\xf1" + Obj("TA", "A", "");
    const std::string positioned = "\xf2" + Kind(3) + Le(2, 2) + Obj("TB", "B", "");
    const std::string inline_child = "\xf4" + Obj("TC", "C", Prop("Tag", Kind(2) + "\x07"));
    const std::string nested = Obj("TD", "D", "", inline_child);
    const Bytes stream = Stream(Obj("TMainForm", "Main", "", inherited + positioned + nested));

    const ReadResult result = ReadComponentStream(stream);
    ASSERT_FALSE(result.error) << *result.error;
    const auto& children = result.root.children;
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].flags, kFlagInherited);
    EXPECT_EQ(children[1].flags, kFlagChildPos);
    EXPECT_EQ(children[1].child_pos, 2);
    EXPECT_EQ(children[1].child_pos_kind, ValueKind::vaInt16);
    EXPECT_EQ(children[2].children.at(0).flags, kFlagInline);
    EXPECT_EQ(children[2].children.at(0).Find("Tag")->integer, 7);
    EXPECT_EQ(WriteComponentStream(result.root), stream);
}

TEST(ComponentStream, StructureErrorsEndTheReadAndKeepWhatWasBuilt) {
    const std::string good = Prop("Left", Kind(2) + "\x05");
    const std::string child = Obj("TB", "B", "");
    const struct {
        const char* name;
        Bytes stream;
        std::size_t properties;
        std::size_t children;
    } cases[] = {
        {"signature", ToBytes("TPF1" + Obj("T", "X", "")), 0, 0},
        {"unknown kind", Stream(Obj("T", "X", good + Prop("Q", Kind(22)))), 1, 0},
        {"binary past the end", Stream(Obj("T", "X", good + Prop("Q", Kind(10) + Le(~0u, 4)))), 1,
         0},
        {"wide past the end",
         Stream(Obj("T", "X", good + Prop("Q", Kind(18) + Le(0x80000000u, 4) + "abcd"))), 1, 0},
        {"item without list", Stream(Obj("T", "X", good + Prop("Q", Kind(14) + Kind(9)))), 1, 0},
        {"position not integer", Stream(Obj("T", "X", good, child + "\xf2" + Kind(6))), 1, 1},
        {"ends in a child", Stream(Obj("T", "X", good, child + Short("TC") + Short("C"))), 1, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ReadResult result = ReadComponentStream(c.stream);
        EXPECT_TRUE(result.error);
        EXPECT_EQ(result.root.properties.size(), c.properties);
        EXPECT_EQ(result.root.children.size(), c.children);
    }
}

TEST(ComponentStream, NestingAndSizeAreCapped) {
    const std::string many_values = Kind(1) + std::string(kMaxNodes, '\x09') + Kind(0);
    const ReadResult large = ReadComponentStream(Stream(Obj("T", "X", Prop("P", many_values))));
    ASSERT_TRUE(large.error);
    EXPECT_NE(large.error->find("values and objects"), std::string::npos);

    std::string lists(200, '\x01');
    const ReadResult deep_values = ReadComponentStream(Stream(Obj("T", "X", Prop("P", lists))));
    ASSERT_TRUE(deep_values.error);
    EXPECT_NE(deep_values.error->find("nest"), std::string::npos);

    std::string objects;
    for (int i = 0; i < 200; ++i)
        objects += Short("T") + Short("") + '\0';
    const ReadResult deep_objects = ReadComponentStream(Stream(objects));
    ASSERT_TRUE(deep_objects.error);
    EXPECT_NE(deep_objects.error->find("nest"), std::string::npos);
}

// Cut anywhere, the reader stops with an error, and what it kept writes a stream that reads
// back to the same tree.
TEST(ComponentStream, EveryTruncationKeepsAConsistentTree) {
    const std::string items =
        Kind(14) + Kind(2) + "\x01" + Kind(1) + Prop("Caption", Kind(6) + Short("x")) + '\0' + '\0';
    const std::string children =
        "\xf2" + Kind(2) + "\x01" +
        Obj("TuLable", "L", Prop("Font.Style", Kind(11) + Short("fsBold") + Short(""))) +
        Obj("TuImage", "I", Prop("Picture.Data", Kind(10) + Le(2, 4) + "BM"));
    const Bytes full = Stream(Obj(
        "TMainForm", "Main", Prop("Width", Kind(3) + Le(867, 2)) + Prop("Items", items), children));
    ASSERT_FALSE(ReadComponentStream(full).error);
    std::size_t last_size = 0;
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        const ReadResult result = ReadComponentStream(ByteView(full).first(cut));
        EXPECT_TRUE(result.error);
        const ReadResult again = ReadComponentStream(WriteComponentStream(result.root));
        EXPECT_FALSE(again.error);
        EXPECT_EQ(again.root, result.root);
        const std::size_t size = result.root.properties.size() + result.root.children.size();
        EXPECT_GE(size, last_size);  // a longer prefix never keeps less
        last_size = size;
    }
}

TEST(ComponentStream, WriterRefusesTreesNoStreamHolds) {
    Object long_name;
    long_name.class_name = std::string(256, 'T');
    EXPECT_THROW(WriteComponentStream(long_name), FormatError);

    // Length bytes that would read as a prefix or as the end of a list.
    Object long_class;
    long_class.class_name = std::string(240, 'T');
    EXPECT_THROW(WriteComponentStream(long_class), FormatError);
    long_class.prefixed = true;
    EXPECT_EQ(ReadComponentStream(WriteComponentStream(long_class)).root, long_class);
    Object parent;
    parent.children.emplace_back();
    EXPECT_THROW(WriteComponentStream(parent), FormatError);
    parent.children[0].class_name = "T";
    parent.children[0].properties.push_back({"", Value::Bool(true)});
    EXPECT_THROW(WriteComponentStream(parent), FormatError);

    Object narrow;
    Value integer = Value::Integer(1000);
    integer.kind = ValueKind::vaInt8;
    narrow.properties.push_back({"P", integer});
    EXPECT_THROW(WriteComponentStream(narrow), FormatError);
}

}  // namespace
}  // namespace launcher::skin
