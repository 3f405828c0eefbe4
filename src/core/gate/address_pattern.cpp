/*
 * Compiles the dotted-IPv4 regular expression once with PCRE2 and searches text for it.
 */
#include "core/gate/address_pattern.hpp"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>

#include "core/common/error.hpp"

namespace launcher::gate {

namespace {

constexpr std::string_view kDottedIpv4 =
    R"(((?:(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))\.){3}(?:25[0-5]|2[0-4]\d|((1\d{2})|([1-9]?\d)))))";

struct CodeDeleter {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataDeleter {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

const pcre2_code* DottedIpv4Pattern() {
    // A function-local static is built only once, even with several threads; if compiling throws,
    // the next call tries again.
    static const std::unique_ptr<pcre2_code, CodeDeleter> code = [] {
        int error = 0;
        PCRE2_SIZE offset = 0;
        pcre2_code* compiled = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kDottedIpv4.data()),
                                             kDottedIpv4.size(), 0, &error, &offset, nullptr);
        if (!compiled)
            throw SettingError("the dotted-address pattern does not compile");
        return std::unique_ptr<pcre2_code, CodeDeleter>(compiled);
    }();
    return code.get();
}

}  // namespace

bool ContainsDottedIpv4(std::string_view text) {
    const pcre2_code* pattern = DottedIpv4Pattern();
    // Match data is made per call, so calls share only the compiled pattern.
    const std::unique_ptr<pcre2_match_data, MatchDataDeleter> match(
        pcre2_match_data_create_from_pattern(pattern, nullptr));
    if (!match)
        throw std::bad_alloc();
    const int result = pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(),
                                   0, 0, match.get(), nullptr);
    return result >= 0;
}

}  // namespace launcher::gate
