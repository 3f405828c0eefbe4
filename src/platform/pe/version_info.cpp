/*
 * Parses a VS_VERSIONINFO block into a tree of nodes, then keeps what two of the root's children
 * hold. ParseNode recurses through each node's children, bounded by depth and by each node's own
 * length. ParseVersionInfo turns StringFileInfo tables into UTF-8 name and value pairs and
 * VarFileInfo's Translation values into 32-bit language and code-page numbers. Query uses only the
 * first translation to choose a table.
 */
#include "platform/pe/version_info.hpp"

#include <algorithm>
#include <cstdio>

#include "core/text/encoding.hpp"

namespace launcher::pe {

namespace {

// The root is depth 0; the usual layout goes down to depth 3 (root, StringFileInfo, table,
// string). The cap bounds the recursion.
constexpr int kMaxDepth = 6;
// Text nodes count their value in 16-bit words, others in bytes.
constexpr std::uint16_t kTextType = 1;

std::size_t Align4(std::size_t offset) {
    // Rounds up to a multiple of 4: 13 gives 16, 16 stays 16.
    return (offset + 3) & ~std::size_t{3};
}

// One node: WORD length, WORD value length, WORD type, key text, padding, value, padding,
// children. Offsets are relative to the block, which starts 32-bit aligned.
struct Node {
    std::u16string key;
    ByteView value;
    std::vector<Node> children;
};

// UTF-16 text at `offset` up to its terminating zero or `end`; `offset` moves past the zero.
std::u16string ReadText(const ByteReader& in, std::size_t& offset, std::size_t end) {
    std::u16string text;
    while (offset + 2 <= end) {
        const char16_t c = in.U16(offset);
        offset += 2;
        if (c == 0)
            return text;
        text.push_back(c);
    }
    // No terminator before end: the text read so far is kept and offset stops at end.
    offset = end;
    return text;
}

Node ParseNode(const ByteReader& in, std::size_t start, int depth) {
    if (depth > kMaxDepth)
        throw FormatError("version block nested too deeply");
    const std::size_t length = in.U16(start);
    // A node must hold its three header words; this also ensures the child loop below advances at
    // least 6 bytes each time.
    if (length < 6)
        throw FormatError("version node too short");
    const std::size_t end = start + length;
    // The returned view is discarded; the call is made for the whole node range before any of it
    // is read.
    in.Slice(start, length);
    Node node;
    std::size_t offset = start + 6;
    node.key = ReadText(in, offset, end);
    offset = std::min(Align4(offset), end);
    const std::size_t value_words = in.U16(start + 2);
    const std::size_t value_size = in.U16(start + 4) == kTextType ? 2 * value_words : value_words;
    node.value = in.Slice(offset, std::min(value_size, end - offset));
    offset = Align4(offset + node.value.size());
    // A child needs at least its 6 header bytes before end; the next one starts at the aligned end
    // of this one.
    while (offset + 6 <= end) {
        node.children.push_back(ParseNode(in, offset, depth + 1));
        offset = Align4(offset + in.U16(offset));
    }
    return node;
}

bool SameText(std::string_view a, std::string_view b) {
    // Only ASCII letters fold; strings of different lengths never match.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string Utf8(std::u16string_view text) {
    return text::Utf16ToUtf8(text);
}

std::string ValueText(ByteView value) {
    std::u16string text = text::Utf16FromLeBytes(value);
    // Cut at the first NUL; with none, find gives npos and the size stays.
    text.resize(std::min(text.size(), text.find(u'\0')));
    return Utf8(text);
}

void ReadStringFileInfo(const Node& node, VersionInfo& info) {
    for (const Node& table : node.children) {
        StringTable out{Utf8(table.key), {}};
        for (const Node& entry : table.children) {
            out.strings.emplace_back(Utf8(entry.key), ValueText(entry.value));
        }
        info.tables.push_back(std::move(out));
    }
}

void ReadVarFileInfo(const Node& node, VersionInfo& info) {
    for (const Node& var : node.children) {
        if (!SameText(Utf8(var.key), "Translation"))
            continue;
        const ByteReader values(var.value);
        for (std::size_t i = 0; i + 4 <= values.size(); i += 4) {
            // Each pair is language then code page: the bytes 04 08 B0 04 give 0x080404B0. A
            // trailing partial pair is ignored.
            info.translations.push_back((std::uint32_t{values.U16(i)} << 16) | values.U16(i + 2));
        }
    }
}

}  // namespace

VersionInfo ParseVersionInfo(ByteView block) {
    const ByteReader in(block);
    const Node root = ParseNode(in, 0, 0);
    VersionInfo info;
    // The root's fixed-info value and children with any other key are skipped.
    for (const Node& child : root.children) {
        const std::string key = Utf8(child.key);
        if (SameText(key, "StringFileInfo"))
            ReadStringFileInfo(child, info);
        if (SameText(key, "VarFileInfo"))
            ReadVarFileInfo(child, info);
    }
    return info;
}

std::string VersionInfo::Query(std::string_view name) const {
    if (translations.empty())
        return {};
    char wanted[9];
    // Example: 0x080404B0 gives "080404B0"; SameText also matches a table key spelled in
    // lowercase. When several tables match, the first that holds the name wins.
    std::snprintf(wanted, sizeof wanted, "%08X", static_cast<unsigned>(translations.front()));
    for (const StringTable& table : tables) {
        if (!SameText(table.key, wanted))
            continue;
        for (const auto& [key, value] : table.strings) {
            if (SameText(key, name))
                return value;
        }
    }
    return {};
}

}  // namespace launcher::pe
