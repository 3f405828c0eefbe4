#pragma once
// Pictures of a skin kept as files beside its text form: `@file:NAME` stands for the bytes of
// an image file, `@picture:NAME` for picture data (class name + image) made from it.

#include <filesystem>
#include <optional>
#include <string>

#include "core/skin/component.hpp"

namespace launcherctl {

// Replaces every `@file:` / `@picture:` string property with the binary it names under `dir`
// (null: there is no asset folder, and any reference is an error). NAME must stay inside `dir`.
// Throws launcher::FormatError naming the property, launcher::IoError for unreadable files.
void EmbedAssets(launcher::skin::Object& root, const std::filesystem::path* dir);

// Why an asset reference ("@file:NAME" or "@picture:NAME") would not embed: no asset folder, a
// name leaving it, a missing file, a file that is no picture. Empty when it would.
std::optional<std::string> AssetProblem(const std::string& reference, const std::filesystem::path* dir);

// Writes each binary property that holds an image (or picture data the compiler would make the
// same way) to a file in `dir` named after its object and property, and puts the reference in
// its place, so EmbedAssets gives the same tree back.
void ExtractAssets(launcher::skin::Object& root, const std::filesystem::path& dir);

}  // namespace launcherctl
