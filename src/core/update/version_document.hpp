#pragma once
// The version document an operator publishes beside the packages: the resource version and the
// digests and sizes of the packages present, which the launcher checks before unpacking.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/update/file_digest.hpp"

namespace launcher::update {

// {"version": VERSION, "packages": {NAME: {"sha256"|"md5": HEX, "size": BYTES}}} for mod_tarn.zip and
// mod_tarn_patch.zip where `folder` holds them. Throws IoError when one cannot be read.
std::string VersionDocument(const std::filesystem::path& folder, std::string_view version,
                            DigestKind kind);

}  // namespace launcher::update
