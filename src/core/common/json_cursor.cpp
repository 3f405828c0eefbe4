/*
 * Implements the pull reader. Every step skips white space, then checks at_ against text_.size()
 * before reading a byte, and any fault goes through Fail, which throws FormatError naming the byte
 * offset. Object and Array rely on Open, Close and NextItem here, which track nesting in depth_
 * and cap it at kMaxDepth. Strings are scanned in plain runs and decoded only from their first
 * escape or non-ASCII byte on, with that byte checked as strict UTF-8. Numbers are checked for
 * grammar only; WholeNumber alone computes a value.
 */
#include "core/common/json_cursor.hpp"

#include <array>

#include "core/common/error.hpp"
#include "core/text/encoding.hpp"

namespace launcher {

namespace {

// Deep enough for any document of ours; a hostile one cannot exhaust the stack.
constexpr int kMaxDepth = 128;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

// The offset is wherever at_ stands when the fault is found, which for some faults is already past
// the offending byte.
void JsonCursor::Fail(const std::string& what) const {
    throw FormatError("JSON: " + what + " at byte " + std::to_string(at_));
}

void JsonCursor::SkipSpace() {
    // Only the four JSON white-space characters count; form feed or vertical tab are left to fail
    // as values.
    while (at_ < text_.size() &&
           (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
        ++at_;
}

void JsonCursor::Expect(char c) {
    SkipSpace();
    if (at_ >= text_.size() || text_[at_] != c)
        Fail(std::string("expected '") + c + "'");
    ++at_;
}

JsonCursor::Kind JsonCursor::Peek() {
    SkipSpace();
    if (at_ >= text_.size())
        Fail("expected a value");
    // The kind comes from the first byte alone; a word that merely starts with t, f or n is
    // rejected later, by Literal.
    switch (text_[at_]) {
        case '{':
            return Kind::kObject;
        case '[':
            return Kind::kArray;
        case '"':
            return Kind::kString;
        case 't':
        case 'f':
        case 'n':
            return Kind::kLiteral;
        default:
            if (text_[at_] == '-' || IsDigit(text_[at_]))
                return Kind::kNumber;
            Fail("expected a value");
    }
}

void JsonCursor::Enter() {
    // depth_ rises before the test, so the 129th nested bracket fails; Leave lowers it again at
    // the matching close.
    if (++depth_ > kMaxDepth)
        Fail("nested too deeply");
}

void JsonCursor::Open(char bracket) {
    Expect(bracket);
    Enter();
}

bool JsonCursor::Close(char bracket) {
    SkipSpace();
    // Used only straight after Open, to take an empty object or array; on no match the position
    // stays before the first item.
    if (at_ < text_.size() && text_[at_] == bracket) {
        ++at_;
        Leave();
        return true;
    }
    return false;
}

bool JsonCursor::NextItem(char bracket) {
    SkipSpace();
    // A comma before the closing bracket is not caught here: the key or value read next then
    // fails, so trailing commas are rejected.
    if (at_ < text_.size() && text_[at_] == ',') {
        ++at_;
        return true;
    }
    if (at_ < text_.size() && text_[at_] == bracket) {
        ++at_;
        Leave();
        return false;
    }
    Fail(std::string("expected ',' or '") + bracket + "'");
}

std::string JsonCursor::String() {
    std::string scratch;
    // Copies the view out before scratch goes out of scope.
    return std::string(String(scratch));
}

std::string_view JsonCursor::String(std::string& scratch) {
    Expect('"');
    const std::size_t start = at_;
    PlainRun();
    // Fast path: the run ended right at the closing quote, so the result views text_ and at_ steps
    // past the quote, leaving scratch untouched.
    if (at_ < text_.size() && text_[at_] == '"')
        return text_.substr(start, at_++ - start);
    // Otherwise the plain part so far goes into scratch and the rest is decoded after it.
    scratch.assign(text_, start, at_ - start);
    RestOfString(scratch);
    return scratch;
}

// Up to the next quote, escape, control or non-ASCII byte. Strings are most of a large
// document: one table read a byte instead of four comparisons.
void JsonCursor::PlainRun() {
    static constexpr std::array<bool, 256> kPlain = [] {
        // True from 0x20 to 0x7F except quote and backslash; control bytes and every byte from
        // 0x80 up end the run.
        std::array<bool, 256> plain{};
        for (int c = 0x20; c < 0x80; ++c)
            plain[c] = c != '"' && c != '\\';
        return plain;
    }();
    // The cast keeps bytes above 0x7F at indices 128 to 255 instead of negative ones.
    while (at_ < text_.size() && kPlain[static_cast<unsigned char>(text_[at_])])
        ++at_;
}

void JsonCursor::RestOfString(std::string& out) {
    while (true) {
        const std::size_t start = at_;
        PlainRun();
        out.append(text_, start, at_ - start);
        if (at_ >= text_.size())
            Fail("unterminated string");
        const auto c = static_cast<unsigned char>(text_[at_]);
        if (c == '"') {
            ++at_;
            return;
        }
        if (c == '\\')
            Escape(out);
        else if (c < 0x20)
            Fail("control character in a string");
        else
            Utf8(out);
    }
}

std::uint32_t JsonCursor::HexQuad() {
    // at_ never passes the size here, so the subtraction cannot wrap.
    if (text_.size() - at_ < 4)
        Fail("short \\u escape");
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const int digit = text::HexDigit(text_[at_++]);
        if (digit < 0)
            Fail("bad \\u escape");
        value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
}

void JsonCursor::Escape(std::string& out) {
    ++at_;  // the backslash
    if (at_ >= text_.size())
        Fail("unterminated string");
    const char c = text_[at_++];
    switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return;
        case 'b':
            out += '\b';
            return;
        case 'f':
            out += '\f';
            return;
        case 'n':
            out += '\n';
            return;
        case 'r':
            out += '\r';
            return;
        case 't':
            out += '\t';
            return;
        case 'u':
            break;
        default:
            Fail("bad escape");
    }
    std::uint32_t code = HexQuad();
    // A low surrogate may only follow a high one, which is handled below.
    if (code >= 0xDC00 && code <= 0xDFFF)
        Fail("lone low surrogate");
    if (code >= 0xD800 && code <= 0xDBFF) {
        if (text_.size() - at_ < 2 || text_[at_] != '\\' || text_[at_ + 1] != 'u')
            Fail("lone high surrogate");
        at_ += 2;
        const std::uint32_t low = HexQuad();
        if (low < 0xDC00 || low > 0xDFFF)
            Fail("lone high surrogate");
        // Example: D83D with DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    text::AppendUtf8(out, code);
}

// One well-formed UTF-8 sequence: no overlong forms, surrogates or code points past U+10FFFF.
void JsonCursor::Utf8(std::string& out) {
    // Unchecked reads; byte(0) is within the text because RestOfString checked at_, and the rest
    // are guarded by the length test below.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text_[at_ + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // C0 and C1 would only start overlong forms, and leads from F5 up would pass U+10FFFF, so
    // neither range is accepted.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        // After E0 the second byte must be at least A0 to rule out overlong forms; after ED at
        // most 9F to rule out the surrogates.
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        // After F0 the second byte starts at 90, again against overlong forms; after F4 it stops
        // at 8F, so nothing passes U+10FFFF.
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        Fail("invalid UTF-8");
    }
    // The length test comes first, so the short-circuit keeps byte(1) and later from reading past
    // the text.
    if (text_.size() - at_ < length || byte(1) < low || byte(1) > high)
        Fail("invalid UTF-8");
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            Fail("invalid UTF-8");
    }
    // Valid sequences are copied as they are, not re-encoded.
    out.append(text_, at_, length);
    at_ += length;
}

// The number's grammar, without its value.
void JsonCursor::Number() {
    SkipSpace();
    if (at_ < text_.size() && text_[at_] == '-')
        ++at_;
    const auto digits = [&] {
        const std::size_t start = at_;
        while (at_ < text_.size() && IsDigit(text_[at_]))
            ++at_;
        if (at_ == start)
            Fail("expected a digit");
        return at_ - start;
    };
    const std::size_t integer_start = at_;
    // A leading zero is allowed only as the whole integer part: 0, -0 and 0.5 pass, 01 fails.
    if (digits() > 1 && text_[integer_start] == '0')
        Fail("leading zero");
    if (at_ < text_.size() && text_[at_] == '.') {
        ++at_;
        // A fraction and an exponent each need at least one digit: "1." and "1e" fail.
        digits();
    }
    if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
        ++at_;
        if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-'))
            ++at_;
        digits();
    }
}

std::int64_t JsonCursor::WholeNumber() {
    SkipSpace();
    const std::size_t start = at_;
    Number();
    const std::string_view number = text_.substr(start, at_ - start);
    // Number already proved the grammar, so only digits and an optional minus remain once these
    // are ruled out.
    if (number.find_first_of(".eE") != std::string_view::npos)
        Fail("expected a whole number");
    const bool negative = number.front() == '-';
    std::uint64_t magnitude = 0;
    for (const char c : number.substr(negative ? 1 : 0)) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Stops before magnitude * 10 + digit could pass UINT64_MAX.
        if (magnitude > (UINT64_MAX - digit) / 10)
            Fail("number out of range");
        magnitude = magnitude * 10 + digit;
    }
    // The negative limit is one more than INT64_MAX, so -9223372036854775808 still fits.
    const std::uint64_t limit = negative ? std::uint64_t{INT64_MAX} + 1 : INT64_MAX;
    if (magnitude > limit)
        Fail("number out of range");
    // 0 - magnitude wraps in unsigned arithmetic and converts back to the negative value; at the
    // limit it gives INT64_MIN.
    return negative ? static_cast<std::int64_t>(0 - magnitude)
                    : static_cast<std::int64_t>(magnitude);
}

void JsonCursor::Literal() {
    SkipSpace();
    for (const std::string_view word : {"true", "false", "null"}) {
        // substr stops at the end of the text, so a short tail compares unequal instead of reading
        // past it.
        if (text_.substr(at_, word.size()) == word) {
            at_ += word.size();
            return;
        }
    }
    Fail("expected a value");
}

void JsonCursor::Skip() {
    switch (Peek()) {
        case Kind::kObject:
            // Each key is ignored and its value skipped, so nested values are walked with the same
            // depth cap.
            Object([this](std::string_view) { Skip(); });
            return;
        case Kind::kArray:
            Array([this] { Skip(); });
            return;
        case Kind::kString:
            String();
            return;
        case Kind::kNumber:
            Number();
            return;
        case Kind::kLiteral:
            Literal();
            return;
    }
}

std::string_view JsonCursor::Raw() {
    SkipSpace();
    const std::size_t start = at_;
    Skip();
    // The space was skipped first, so the view starts at the value's first byte and ends right
    // after its last.
    return text_.substr(start, at_ - start);
}

void JsonCursor::End() {
    SkipSpace();
    if (at_ != text_.size())
        Fail("text after the document");
}

}  // namespace launcher
