#pragma once
// A package mirror as the catalogue publishes it: a base address standing where winURL stands.

#include <cstdint>
#include <string>
#include <vector>

#include "core/catalogue/json_fields.hpp"

namespace launcher::catalogue {

struct MirrorEntry {
    std::string url;             // http or https, serving the files winURL serves
    std::int32_t priority = 0;  // lower is tried first
};

// The usable entries of a "winMirrors" array, in document order: objects whose "url" is an
// http:// or https:// address with a host. Anything else (no array, other entries, other
// schemes) is skipped; a list longer than any operator needs is cut.
std::vector<MirrorEntry> ReadMirrorEntries(const Json* list);

}  // namespace launcher::catalogue
