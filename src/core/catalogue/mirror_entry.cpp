#include "core/catalogue/mirror_entry.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace launcher::catalogue {

namespace {

// Enough for every operator; a hostile catalogue cannot make a run try thousands of hosts.
constexpr std::size_t kMostMirrors = 16;

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

// An address the transfers may use: http or https with something after the scheme, and no
// bytes that would cut or split a request line.
bool UsableAddress(std::string_view url) {
    std::size_t scheme = 0;
    if (StartsWithNoCase(url, "http://"))
        scheme = 7;
    else if (StartsWithNoCase(url, "https://"))
        scheme = 8;
    if (scheme == 0 || url.size() == scheme || url[scheme] == '/')
        return false;
    return std::none_of(url.begin(), url.end(), [](char c) {
        return static_cast<unsigned char>(c) <= ' ' || c == 0x7f;
    });
}

}  // namespace

std::vector<MirrorEntry> ReadMirrorEntries(const Json* list) {
    std::vector<MirrorEntry> entries;
    if (!list || !list->is_array())
        return entries;
    for (const Json& item : *list) {
        if (entries.size() == kMostMirrors)
            break;
        const Json* url = FindMember(item, "url");
        if (!url || !url->is_string() || !UsableAddress(url->get_ref<const std::string&>()))
            continue;
        entries.push_back({url->get<std::string>(), ReadInt32(item, "priority")});
    }
    return entries;
}

}  // namespace launcher::catalogue
