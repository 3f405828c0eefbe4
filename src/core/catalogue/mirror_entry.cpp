/*
 * Turns mirror addresses, from a parsed catalogue array or from text an operator typed, into
 * MirrorEntry values. ReadMirrorEntries walks the array and hands each element to ReadMirrorEntry,
 * which keeps the element only when UsableMirrorAddress accepts its "url" string.
 */
#include "core/catalogue/mirror_entry.hpp"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace launcher::catalogue {

namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char lower, char c) {
               return std::tolower(static_cast<unsigned char>(c)) == lower;
           });
}

}  // namespace

bool UsableMirrorAddress(std::string_view url) {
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

std::optional<MirrorEntry> ReadMirrorEntry(const Json& item) {
    const Json* url = FindMember(item, "url");
    if (!url || !url->is_string() || !UsableMirrorAddress(url->get_ref<const std::string&>()))
        return std::nullopt;
    return MirrorEntry{url->get<std::string>(), ReadInt32(item, "priority")};
}

MirrorEntry MirrorFromText(std::string_view text) {
    if (const std::size_t equals = text.rfind('='); equals != std::string_view::npos) {
        if (const auto priority = ParseInt32Text(text.substr(equals + 1)))
            return {std::string(text.substr(0, equals)), *priority};
    }
    return {std::string(text), 0};
}

std::vector<MirrorEntry> ReadMirrorEntries(const Json* list) {
    std::vector<MirrorEntry> entries;
    if (!list || !list->is_array())
        return entries;
    for (const Json& item : *list) {
        // The cap counts kept entries, so unusable elements do not use up any of the places.
        if (entries.size() == kMostMirrors)
            break;
        if (auto entry = ReadMirrorEntry(item))
            entries.push_back(std::move(*entry));
    }
    return entries;
}

}  // namespace launcher::catalogue
