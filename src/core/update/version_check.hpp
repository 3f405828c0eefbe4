#pragma once
// Whether a published resource version asks for the patch package.

#include <string_view>

namespace launcher::update {

// True when `local` is empty or any dotted part of `remote` is greater than the part of
// `local` at the same position (missing or non-numeric parts count as 0, empty remote parts are
// skipped). Earlier parts do not decide: local 2.0 against remote 1.5 is true.
bool CheckVersionNeedUpate(std::string_view local, std::string_view remote);

}  // namespace launcher::update
