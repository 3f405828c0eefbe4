#pragma once
// Where an update item is installed. Item paths come from a downloaded document, so both `\` and
// `/` separate folders, and a result that would leave the home folder is refused by the caller.

#include <string>
#include <string_view>

namespace launcher::update {

// The item's folder, ending with '/': `path` with a leading '$' replaced by the resource folder,
// or a leading ".\" removed, under `home`; runs of separators collapse to one.
std::string FullPath(std::string_view home, std::string_view resource, std::string_view path);

// True when `path` names `folder` itself or something inside it, judged on the text after
// resolving "." and ".." (no file system access).
bool IsInsideFolder(std::string_view folder, std::string_view path);

}  // namespace launcher::update
