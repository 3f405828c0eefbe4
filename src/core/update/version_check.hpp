#pragma once
// Whether a published resource version asks for the patch package, and whether it is older.

#include <string_view>

namespace launcher::update {

// True when `local` is empty or any dotted part of `remote` is greater than the part of
// `local` at the same position (missing or non-numeric parts count as 0, empty remote parts are
// skipped). Earlier parts do not decide: local 2.0 against remote 1.5 is true.
bool CheckVersionNeedUpate(std::string_view local, std::string_view remote);

// True when `remote` orders before `local`, part by part from the first (missing or
// non-numeric parts count as 0): what a keyed launcher never installs over its copy.
bool IsOlderVersion(std::string_view remote, std::string_view local);

}  // namespace launcher::update
