/*
 * Builds the version document from the packages in a folder. Each of the full and patch packages
 * that is a regular file is hashed with the chosen digest kind and measured, then the JSON is
 * dumped with two-space indentation and a final newline. ordered_json keeps insertion order, so
 * "version" precedes "packages" and the full package precedes the patch.
 */
#include "core/update/version_document.hpp"

#include <nlohmann/json.hpp>

#include "core/common/error.hpp"
#include "core/update/upgrade_plan.hpp"

namespace launcher::update {

std::string VersionDocument(const std::filesystem::path& folder, std::string_view version,
                            DigestKind kind) {
    nlohmann::ordered_json packages = nlohmann::ordered_json::object();
    for (const std::string_view name : {kFullPackage, kPatchPackage}) {
        const std::filesystem::path file = folder / name;
        std::error_code error;
        // A package that is absent, or whose type cannot be read, is skipped rather than thrown; a
        // folder with neither gives "packages": {}.
        if (!std::filesystem::is_regular_file(file, error))
            continue;
        const auto digest = FileDigestHex(file, kind);
        if (!digest)
            throw IoError("cannot read " + file.string());
        // The error code is reused here; file_size sets or clears it itself.
        const auto size = std::filesystem::file_size(file, error);
        if (error)
            throw IoError("cannot read " + file.string());
        // A launcher with release keys stops a transfer at the size named here.
        packages[std::string(name)] = {{kind == DigestKind::kMd5 ? "md5" : "sha256", *digest},
                                       {"size", static_cast<std::int64_t>(size)}};
    }
    const nlohmann::ordered_json document = {{"version", version}, {"packages", packages}};
    return document.dump(2) + "\n";
}

}  // namespace launcher::update
