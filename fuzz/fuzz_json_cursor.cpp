// Feeds arbitrary bytes to the JSON pull reader and to nlohmann's parser, which must agree:
// the same documents accepted (past the reader's nesting limit only it refuses), and the same
// text read from a document that is one string. nlohmann ends its input at a NUL byte, so
// inputs holding one are only read, not compared; and it refuses numbers a double cannot hold.
#include <cstdint>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "core/common/error.hpp"
#include "core/common/json_cursor.hpp"

namespace {

bool ReaderAccepts(const std::string& text) {
    try {
        launcher::JsonCursor cursor(text);
        cursor.Skip();
        cursor.End();
        return true;
    } catch (const launcher::FormatError&) {
        return false;
    }
}

// nlohmann refuses a number past the range of a double; the reader takes any number's text.
bool OverflowsADouble(const std::string& text) {
    try {
        [[maybe_unused]] const nlohmann::json document = nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::string(error.what()).find("number overflow") != std::string::npos;
    }
    return false;
}

bool Deep(const std::string& text) {
    int brackets = 0;
    for (const char c : text)
        brackets += c == '[' || c == '{';
    return brackets > 128;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const bool accepted = ReaderAccepts(text);
    if (text.find('\0') != std::string::npos)
        return 0;
    const bool reference = nlohmann::json::accept(text);
    if (accepted != reference && !(reference && Deep(text)) &&
        !(accepted && OverflowsADouble(text)))
        std::abort();
    if (!reference)
        return 0;
    const nlohmann::json document = nlohmann::json::parse(text);
    if (document.is_string()) {
        launcher::JsonCursor cursor(text);
        if (cursor.String() != document.get<std::string>())
            std::abort();
    }
    return 0;
}
