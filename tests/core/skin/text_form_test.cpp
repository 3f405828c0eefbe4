// The text form: lossless both ways, the customary forms of other writers, clear errors.
#include <gtest/gtest.h>

#include <tuple>

#include "core/skin/component_stream.hpp"
#include "stream_bytes.hpp"

namespace launcher::skin {
namespace {

using namespace skin_test;

// ObjectToText must print this text back exactly, so it is written in the printer's own layout and
// covers each value kind, explicit kind wrappers such as Int32(5) and LString('hi'), collection
// items with an [n] position, an inherited child with an Int16 position, and object, inherited and
// inline children.
constexpr const char* kForm = R"(object MainForm: TMainForm
  Left = 10
  Top = -200
  Width = 70000
  Big = 5000000000
  Caption = 'It''s a test'#13#10'line'
  Status = #26381#21153#22120
  Scale =  1.50000000000000000000E+0000
  Font.Color = clRed
  Font.Style = [fsBold, fsItalic]
  Anchors = []
  Enabled = False
  Visible = True
  PopupMenu = nil
  Lines.Strings = (
    Int32
    (
      1
      <>
    )
  )
  Picture.Data = {
    0001020304
  }
  Items = <
    item
      Caption = 'x'
    end
    item[3]
    end>
  Odd = Int32(5)
  Short = LString('hi')
  Latin = 'Caf'#233
  Narrow = WString('Cafe')
  Gbk = String(#183#254)
  GbkLong = LString(#183#254)
  Utf8 = UTF8String('a'#26381)
  Ratio = Single(0.1)
  When = Date(45000.25)
  Exact = Double(0.1)
  Price = Currency(-12.3456)
  NotANumber = Double({000000000000F87F})
  Word = Ident('True')
  Empty = ''
  NoBytes = {}
  NoItems = ()
  object StartButton: TuStartBtton
  end
  inherited Inh: TFoo[Int16(2)]
    object TNoName
    end
  end
  inline Inl: TBar
  end
end
)";

// Both paths must return the same text: printing the parsed tree, and also writing it as a binary
// stream and reading that stream back.
TEST(TextForm, TextToStreamToTextIsLossless) {
    const Object object = TextToObject(kForm);
    EXPECT_EQ(ObjectToText(object), kForm);
    const ReadResult read = ReadComponentStream(WriteComponentStream(object));
    ASSERT_FALSE(read.error) << *read.error;
    EXPECT_EQ(ObjectToText(read.root), kForm);
}

// For people, wide strings show their visible characters as UTF-8 text; invisible ones, lone
// surrogate halves and byte strings stay codes. Both forms read back to the same tree.
TEST(TextForm, ReadableTextShowsChineseAndReadsBack) {
    const Object object = TextToObject(kForm);
    // WideText::Utf8 asks for the readable form, while the default printing used elsewhere keeps
    // Status as #26381#21153#22120.
    const std::string text = ObjectToText(object, WideText::Utf8);
    for (const char* shown : {"Status = '服务器'", "Utf8 = UTF8String('a服')", "Latin = 'Caf'#233",
                              "Caption = 'It''s a test'#13#10'line'"})
        EXPECT_NE(text.find(shown), std::string::npos) << shown << '\n' << text;
    // This tree is built by hand to hold a zero-width space U+200B and a lone high surrogate
    // 0xD800, which must print as #8203 and #55296 between the quoted visible parts.
    Object odd;
    odd.class_name = "TMainForm";
    odd.name = "Odd";
    odd.properties.push_back({"Hidden", Value::Utf8Text("a\u200B中")});
    odd.properties.push_back({"Half", [] {
                                  Value value;
                                  value.kind = ValueKind::vaWString;
                                  value.wide = u"中";
                                  value.wide.push_back(char16_t{0xD800});
                                  return value;
                              }()});
    const std::string odd_text = ObjectToText(odd, WideText::Utf8);
    EXPECT_NE(odd_text.find("Hidden = 'a'#8203'中'"), std::string::npos) << odd_text;
    EXPECT_NE(odd_text.find("Half = '中'#55296"), std::string::npos) << odd_text;
    // Each readable text must parse to a tree that prints the same, in the default form, as the
    // tree it came from.
    EXPECT_EQ(ObjectToText(TextToObject(text)), ObjectToText(object));
    EXPECT_EQ(ObjectToText(TextToObject(odd_text)), ObjectToText(odd));
}

// Every property is given as raw bytes, some with bit patterns chosen by hand, and a 300-character
// string that is longer than a one-byte length can count; printing the read tree and parsing it
// again must rebuild the stream byte for byte.
TEST(TextForm, StreamToTextToStreamIsByteIdentical) {
    const std::string properties =
        Prop("I", Kind(4) + Le(5, 4)) + Prop("L", Kind(12) + Le(1, 4) + "\xb7") +
        Prop("W", Kind(18) + Le(1, 4) + Le(0xE9, 2)) + Prop("U", Kind(20) + Le(2, 4) + "\xff\xfe") +
        Prop("N", Kind(0)) + Prop("E", Kind(5) + Le(0x0000000000000001, 8) + Le(0x7FFF, 2)) +
        Prop("S", Kind(15) + Le(0x7FA00000, 4)) + Prop("C", Kind(16) + Le(1ULL << 63, 8)) +
        Prop("X", Kind(7) + Short("a b")) +
        Prop("Long", Kind(12) + Le(300, 4) + std::string(300, 'q'));
    const Bytes stream = Stream("\xf3" + Kind(4) + Le(1, 4) + Obj("T", "X", properties));
    const ReadResult read = ReadComponentStream(stream);
    ASSERT_FALSE(read.error) << *read.error;
    const std::string text = ObjectToText(read.root);
    // The check compares bytes, not trees, and prints the text on failure to show which value
    // changed.
    EXPECT_EQ(WriteComponentStream(TextToObject(text)), stream) << text;
}

// The parser must accept the habits of other writers: a UTF-8 byte-order mark, keywords in either
// case, mixed CRLF and LF, + joins on one line or across lines, hex integers with an optional
// minus, binary data with spaces and line breaks, and no newline after END.
TEST(TextForm, CustomaryFormsOfOtherWriters) {
    const Object object = TextToObject(
        "\xEF\xBB\xBFOBJECT Form1: TForm\r\n"
        "  Caption = '服务器' + '状态'\n"
        "  Hint = 'abc'\n    + 'def'#9\n"
        "  Mask = $FF\n"
        "  Neg = -$10\n"
        "  Plain = 'ascii'\n"
        "  Latin = 'Caf'#233\n"
        "  Long = '" +
        std::string(256, 'z') +
        "'\n"
        "  Data = {00 0a\n  FF}\n"
        "  Yes = true\n"
        "END");
    // The two joined Chinese literals become one value, and that value is a wide string.
    EXPECT_EQ(object.Find("Caption")->kind, ValueKind::vaWString);
    EXPECT_EQ(object.Find("Caption")->wide, u"服务器状态");
    EXPECT_EQ(object.Find("Hint")->text, "abcdef\t");
    EXPECT_EQ(object.Find("Mask")->integer, 255);
    // The hex literal keeps its value: $FF reads as 255 of kind vaInt16, and -$10 reads as -16.
    EXPECT_EQ(object.Find("Mask")->kind, ValueKind::vaInt16);
    EXPECT_EQ(object.Find("Neg")->integer, -16);
    // Quoted text that is all ASCII stays a byte string, while the #233 code in Latin makes it a
    // wide string.
    EXPECT_EQ(object.Find("Plain")->kind, ValueKind::vaString);
    EXPECT_EQ(object.Find("Latin")->kind, ValueKind::vaWString);
    EXPECT_EQ(object.Find("Latin")->wide, u"Café");
    // The 256-character literal, one more than a one-byte length can count, comes out as
    // vaLString.
    EXPECT_EQ(object.Find("Long")->kind, ValueKind::vaLString);
    EXPECT_EQ(object.Find("Data")->binary, (Bytes{0, 10, 255}));
    EXPECT_EQ(object.Find("Yes")->kind, ValueKind::vaTrue);
}

// A 151-character string ending in a quote and 70 bytes of binary (140 hex digits) force the
// printer to wrap; every line must stay within 80 characters, and the wrapped text must parse back
// to the same tree, trailing quote included.
TEST(TextForm, LongStringsAndBinariesWrapAndComeBack) {
    Object object;
    object.class_name = "T";
    object.properties.push_back({"S", Value::Utf8Text(std::string(150, 'a') + "'")});
    object.properties.push_back({"B", Value::Binary(Bytes(70, 0xAB))});
    const std::string text = ObjectToText(object);
    EXPECT_NE(text.find("' +\n    '"), std::string::npos) << text;
    // end - start is the length of each line without its newline.
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1)
        EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    EXPECT_EQ(TextToObject(text), object);
}

// Lines and columns count from 1, and columns count characters, not bytes: in the case with the
// Chinese property name, the '(' after Bogus is column 12, where counting bytes would give 14.
TEST(TextForm, ErrorsNameLineAndColumn) {
    const struct {
        const char* text;
        int line;
        int column;
        const char* message;
    } cases[] = {
        {"object A: T\n  Left 5\nend", 2, 8, "expected '=' after property name"},
        {"object A: T\n  Caption = 'open\nend", 2, 13, "string not closed"},
        {"thing A: T\nend", 1, 1, "expected 'object'"},
        {"object A: T\n  P = )\nend", 2, 7, "expected a value"},
        {"object A: T\n  P = Int8(300)\nend", 2, 12, "does not fit"},
        {"object A: T\n  P = {0A1}\nend", 2, 7, "odd number"},
        {"object A: T\n  P = 99999999999999999999\nend", 2, 7, "out of range"},
        {"object A: T\n  P = <item Q = 1>\nend", 2, 18, "expected a property or 'end'"},
        {"object A: T\n  P = #70000\nend", 2, 7, "0 to 65535"},
        {"object A: T\n  P = String('\xe6\x9c\x8d')\nend", 2, 14, "hold bytes"},
        {"object A: T\n  服 = Bogus(1)\nend", 2, 12, "not a value form"},
        {"object A: T\nend\nend", 3, 1, "text after the end"},
        {"object A: T\n  P = (1 Null())\nend", 2, 10, "would end the list"},
        {"object A: T\n  P = 1", 2, 8, "expected 'object'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            TextToObject(c.text);
            ADD_FAILURE() << "no error";
        } catch (const TextFormError& error) {
            EXPECT_EQ(error.line, c.line);
            EXPECT_EQ(error.column, c.column);
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            // rfind at position 0 checks that the message starts with "line ".
            EXPECT_EQ(std::string(error.what()).rfind("line ", 0), 0u);
        }
    }
}

// Forms saved in the code page (GBK for Chinese skins) keep their bytes as a byte string, which
// the launcher decodes in that code page; a byte the code page cannot show is kept and named.
TEST(TextForm, RawTextThatIsNotUtf8IsCodePageBytes) {
    // With CP936, quoted raw bytes that are not UTF-8 stay a byte string; a #n code beside them
    // makes a wide string with the bytes decoded through the code page; and a byte the code page
    // cannot decode is still kept, with one warning.
    const struct {
        const char* text;
        ValueKind kind;
        std::string bytes;
        std::u16string wide;
        std::size_t warnings;
    } cases[] = {
        {"'\xb7\xfe\xce\xf1'", ValueKind::vaString, "\xb7\xfe\xce\xf1", u"", 0},
        {"'\xb7\xfe'#26381", ValueKind::vaWString, "", u"服服", 0},
        {"'Caf\xe9 ok'", ValueKind::vaString, "Caf\xe9 ok", u"", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<TextFormWarning> warnings;
        const Object object =
            TextToObject(std::string("object A: T\n  P = ") + c.text + "\nend", "CP936", &warnings);
        const Value& value = *object.Find("P");
        EXPECT_EQ(value.kind, c.kind);
        EXPECT_EQ(value.text, c.bytes);
        EXPECT_EQ(value.wide, c.wide);
        ASSERT_EQ(warnings.size(), c.warnings);
        if (c.warnings) {
            EXPECT_EQ(std::tuple(warnings[0].line, warnings[0].column), std::tuple(2, 7));
            EXPECT_NE(warnings[0].message.find("CP936"), std::string::npos);
        }
    }
}

// What the text could not give back is refused rather than written wrongly.
TEST(TextForm, TreesWithoutATextFormAreRefused) {
    // Three trees are each refused for a different reason: a property named End, an object name
    // containing a space, and an object marked prefixed with no other field set.
    Object keyword_property;
    keyword_property.class_name = "T";
    keyword_property.properties.push_back({"End", Value::Integer(1)});
    Object spaced_name;
    spaced_name.class_name = "T";
    spaced_name.name = "a b";
    Object bare_prefix;
    bare_prefix.class_name = "T";
    bare_prefix.prefixed = true;
    for (const Object& object : {keyword_property, spaced_name, bare_prefix})
        EXPECT_THROW(ObjectToText(object), FormatError);
}

// Ten thousand unclosed opening parentheses must end in a TextFormError rather than a crash.
TEST(TextForm, DeepNestingIsAnErrorNotACrash) {
    EXPECT_THROW(TextToObject("object A: T\n  P = " + std::string(10000, '(')), TextFormError);
}

}  // namespace
}  // namespace launcher::skin
