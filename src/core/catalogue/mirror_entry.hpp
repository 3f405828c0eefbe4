#pragma once
// A package mirror as the catalogue publishes it: a base address standing where winURL stands.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/catalogue/json_fields.hpp"

namespace launcher::catalogue {

struct MirrorEntry {
    std::string url;             // http or https, serving the files winURL serves
    std::int32_t priority = 0;  // lower is tried first

    bool operator==(const MirrorEntry&) const = default;
};

// Enough for every operator; a hostile document cannot make a run try thousands of hosts.
inline constexpr std::size_t kMostMirrors = 16;

// The usable entries of a "winMirrors" array, in document order: objects whose "url" is an
// http:// or https:// address with a host. Anything else (no array, other entries, other
// schemes) is skipped; the list is cut after kMostMirrors usable entries.
std::vector<MirrorEntry> ReadMirrorEntries(const Json* list);
// One entry of such an array; nothing when it is not usable.
std::optional<MirrorEntry> ReadMirrorEntry(const Json& item);
// A mirror as operators type it: "URL=PRIORITY" when what follows the last '=' is a whole
// number, else all of it is the address (one may hold '=' itself) with priority 0.
MirrorEntry MirrorFromText(std::string_view text);
// An address a mirror may have: http or https with something after the scheme, and no bytes
// that would cut or split a request line.
bool UsableMirrorAddress(std::string_view url);

}  // namespace launcher::catalogue
